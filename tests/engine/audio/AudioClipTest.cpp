/*
 * Checks WAV decoding from bytes built in memory, then from the sound files in the source tree.
 * One helper assembles a complete file around given sample bytes, so a table row can vary the
 * format, channel count or bit depth and compare either the first decoded sample or the error
 * text.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using engine::AudioClip;

std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  // WAV numbers are little-endian, so the low byte goes out first whatever the host's byte order:
  // 8000 (0x1F40) becomes 40 1F 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size counts what follows it: the WAVE tag (4), the fmt header and body (8 + 16), the
  // data header (8) and the samples. With 4 sample bytes that is 40, in a file of 48.
  u32(uint32_t(4 + 8 + 16 + 8 + data.size()));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(uint16_t(channels * bits / 8));
  u16(bits);
  tag("data");
  u32(uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(AudioClip, ReadsTheSampleFormats) {
  float f = -0.5f;
  std::vector<uint8_t> floatBytes(4);
  std::memcpy(floatBytes.data(), &f, 4);
  struct Row {
    const char* name;
    std::vector<uint8_t> file;
    float first;
  };
  // 8-bit WAV samples are unsigned around 128, so 0xC0 gives (192 - 128) / 128 = 0.5. Wider
  // integers are signed: 0xC000 is -16384, and over 32768 that is -0.5.
  const Row rows[] = {
      {"8-bit", Wav(1, 1, 8000, 8, {0xC0, 0x80}), 0.5f},
      {"16-bit", Wav(1, 1, 8000, 16, {0x00, 0xC0, 0x00, 0x00}), -0.5f},
      {"24-bit", Wav(1, 1, 8000, 24, {0x00, 0x00, 0x40}), 0.5f},
      {"32-bit", Wav(1, 1, 8000, 32, {0x00, 0x00, 0x00, 0xC0}), -0.5f},
      {"float", Wav(3, 1, 8000, 32, floatBytes), -0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto clip = AudioClip::FromWav(row.file, row.name);
    ASSERT_TRUE(clip.Ok()) << clip.ErrorMessage();
    EXPECT_NEAR((*clip)->Sample(0, 0), row.first, 1e-6f);
    EXPECT_EQ((*clip)->SampleRate(), 8000);
  }
}

TEST(AudioClip, BadFilesGiveClearErrors) {
  struct Row {
    const char* name;
    std::vector<uint8_t> file;
    const char* expected;
  };
  std::vector<uint8_t> truncated = Wav(1, 1, 8000, 16, {0, 0, 0, 0});
  // Only the samples shrink, from 4 bytes to 1; the data header still announces 4, which is the
  // mismatch the last row needs.
  truncated.resize(truncated.size() - 3);
  const Row rows[] = {
      {"not riff", {'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0, 0, 0, 0}, "not a RIFF WAVE file"},
      {"compressed", Wav(2, 1, 8000, 4, {0, 0}), "unsupported sample format"},
      {"no channels", Wav(1, 0, 8000, 16, {0, 0}), "unsupported channel count"},
      {"chunk past the end", truncated, "runs past the end"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto clip = AudioClip::FromWav(row.file, "sound.wav");
    ASSERT_FALSE(clip.Ok());
    EXPECT_NE(clip.ErrorMessage().find("sound.wav: "), std::string::npos);
    EXPECT_NE(clip.ErrorMessage().find(row.expected), std::string::npos) << clip.ErrorMessage();
  }
  EXPECT_FALSE(AudioClip::LoadWav("/nonexistent.wav").Ok());
}

TEST(AudioClip, ShippedSoundsLoadShortAndAudible) {
  const std::filesystem::path dir = std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets/Sounds";
  for (const char* name : {"tap", "object_added", "object_thrown", "level_complete", "combo_1",
                           "combo_2", "combo_3", "combo_4", "combo_5"}) {
    SCOPED_TRACE(name);
    auto clip = AudioClip::LoadWav((dir / (std::string(name) + ".wav")).string());
    ASSERT_TRUE(clip.Ok()) << clip.ErrorMessage();
    EXPECT_GT((*clip)->LengthSeconds(), 0.04);
    EXPECT_LT((*clip)->LengthSeconds(), 1.5);
    float peak = 0;
    for (size_t i = 0; i < (*clip)->Frames(); ++i)
      peak = std::max(peak, std::fabs((*clip)->Sample(i, 0)));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 0.99f) << "leave headroom for mixing";
  }
}

}  // namespace
