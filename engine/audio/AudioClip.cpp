/*
 * Turns WAV bytes into an immutable, shared clip of interleaved float samples between -1 and 1.
 * Loading from a path reads the file and hands its bytes to the parser, which walks the chunks,
 * checks the format and only then decodes. Bad input comes back as a failed result carrying the
 * clip's name; the constructor merely asserts what the parser has already made sure of.
 */
#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Assert.h"
#include "engine/core/FileRead.h"

namespace engine {
namespace {

// Little-endian whatever the host: 44 AC 00 00 gives 44100. The top byte is widened to unsigned
// first, as shifting it as an int could reach the sign bit.
uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

using ClipResult = Result<std::shared_ptr<const AudioClip>>;

}  // namespace

AudioClip::AudioClip(std::vector<float> samples, int sampleRate, int channels, std::string name)
    : _samples(std::move(samples)),
      _sampleRate(sampleRate),
      _channels(channels),
      _name(std::move(name)) {
  VELMOTH_ASSERT(sampleRate > 0 && channels > 0, "an audio clip needs a rate and channels");
  VELMOTH_ASSERT(_samples.size() % static_cast<size_t>(channels) == 0, "partial audio frame");
}

ClipResult AudioClip::LoadWav(const std::string& path) {
  // About six minutes of 48 kHz stereo 16-bit sound: longer clips would be streamed.
  constexpr size_t maxWavBytes = 64 * MiB;
  auto bytes = ReadBinaryFile(path, maxWavBytes);
  if (!bytes) return ClipResult::Fail(fmt::format("sound file: {}", bytes.ErrorMessage()));
  return FromWav(*bytes, path);
}

ClipResult AudioClip::FromWav(std::span<const uint8_t> b, const std::string& name) {
  auto fail = [&](const char* what) { return ClipResult::Fail(fmt::format("{}: {}", name, what)); };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF WAVE file");
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::span<const uint8_t> data;
  bool haveFormat = false, haveData = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint8_t* chunk = b.data() + at;
    const size_t size = U32(chunk + 4);
    // The loop condition keeps this subtraction from wrapping below zero.
    if (size > b.size() - at - 8) return fail("a chunk runs past the end of the file");
    // The size test covers the reads up to byte 24 of the chunk; a shorter one is skipped like an
    // unknown chunk.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = U16(chunk + 8);
      channels = U16(chunk + 10);
      rate = static_cast<int>(U32(chunk + 12));
      bits = U16(chunk + 22);
      // WAVE_FORMAT_EXTENSIBLE keeps the real format in its sub-format GUID.
      if (format == 0xFFFE && size >= 40) format = U16(chunk + 8 + 24);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b.subspan(at + 8, size);
      haveData = true;
    }
    // Chunks are padded to an even length: a size of 5 advances by 14.
    at += 8 + size + (size & 1);
  }
  if (!haveFormat) return fail("no 'fmt ' chunk");
  if (!haveData) return fail("no 'data' chunk");
  if (channels < 1 || channels > 8) return fail("unsupported channel count");
  // A rate too large for int has turned negative by now and is refused here too.
  if (rate < 1000 || rate > 384000) return fail("unsupported sample rate");
  const bool isFloat = format == 3 && bits == 32;
  const bool isPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!isFloat && !isPcm)
    return fail("unsupported sample format (PCM 8/16/24/32-bit or float 32-bit)");
  const size_t width = static_cast<size_t>(bits / 8);
  const size_t frameBytes = width * static_cast<size_t>(channels);
  // Rounds down, dropping a partial last frame: 10 bytes of 16-bit stereo make 2 frames.
  const size_t frames = data.size() / frameBytes;
  std::vector<float> samples(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples.size(); ++i) {
    const uint8_t* p = data.data() + i * width;
    float v = 0;
    if (isFloat) {
      v = std::bit_cast<float>(U32(p));
      // Clamping would let a NaN through, so it becomes silence here.
      if (!std::isfinite(v)) v = 0;
    } else if (bits == 8) {
      // 8-bit samples are unsigned around 128: 0 gives -1 and 128 gives 0.
      v = (static_cast<int>(p[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<int16_t>(U16(p)) / 32768.0f;
    } else if (bits == 24) {
      // Placed in the top three bytes so that the sign lands in bit 31; dividing by 256 then
      // scales back exactly. FF FF FF becomes -256, then -1.
      int32_t s = static_cast<int32_t>((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) |
                                       (uint32_t(p[2]) << 24));
      v = static_cast<float>(s / 256) / 8388608.0f;
    } else {
      v = static_cast<float>(static_cast<int32_t>(U32(p)) / 2147483648.0);
    }
    samples[i] = std::clamp(v, -1.0f, 1.0f);
  }
  return std::shared_ptr<const AudioClip>(
      std::make_shared<AudioClip>(std::move(samples), rate, channels, name));
}

}  // namespace engine
