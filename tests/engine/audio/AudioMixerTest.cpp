/*
 * Drives the mixer by hand, without an audio device: voices are created, given clips, and mixed a
 * few frames at a time into an interleaved stereo buffer. Because playback moves only as frames
 * are mixed, positions and sample values can be worked out exactly. Frame f has its left sample at
 * out[2 * f] and its right one just after.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioMixer;

std::shared_ptr<const AudioClip> Constant(float value, size_t frames, int rate = 1000) {
  return std::make_shared<AudioClip>(std::vector<float>(frames, value), rate, 1);
}

std::vector<float> Mix(AudioMixer& mixer, size_t frames) {
  // Filled with a value no mix can produce, since output is clipped to -1..1; a frame the mixer
  // fails to write, silence included, then shows up in the checks.
  std::vector<float> out(frames * 2, -99.0f);
  mixer.Mix(out.data(), frames);
  return out;
}

TEST(AudioMixer, SumsScalesAndClips) {
  struct Row {
    const char* name;
    float a, volumeA, b, volumeB, master, expected;
  };
  // Each voice is scaled by its own volume, the sum by the master, and the result clipped to
  // -1..1. The third row gives (0.2 + 0.2) * 0.5 = 0.2. In the last row an unclamped volume of 5
  // would give 1.0 after clipping, not 0.3.
  const Row rows[] = {
      {"two sources sum", 0.2f, 1, 0.3f, 1, 1, 0.5f},
      {"volume scales", 0.4f, 0.5f, 0.0f, 1, 1, 0.2f},
      {"master scales the sum", 0.2f, 1, 0.2f, 1, 0.5f, 0.2f},
      {"loud sum clips", 0.8f, 1, 0.7f, 1, 1, 1.0f},
      {"negative sum clips", -0.8f, 1, -0.7f, 1, 1, -1.0f},
      {"volume above one is clamped", 0.3f, 5, 0.0f, 1, 1, 0.3f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AudioMixer mixer(1000);
    auto a = mixer.CreateVoice(), b = mixer.CreateVoice();
    mixer.Play(a, Constant(row.a, 100), false, row.volumeA);
    mixer.Play(b, Constant(row.b, 100), false, row.volumeB);
    mixer.SetMasterVolume(row.master);
    std::vector<float> out = Mix(mixer, 10);
    for (float s : out) EXPECT_NEAR(s, row.expected, 1e-6f);
  }
}

TEST(AudioMixer, ClipEndsLoopsWrapAndStopSilences) {
  AudioMixer mixer(1000);
  auto once = mixer.CreateVoice(), looped = mixer.CreateVoice();
  // A ramp 0, 0.1, ... 0.9 at the output rate: no resampling between samples.
  std::vector<float> ramp;
  for (int i = 0; i < 10; ++i) ramp.push_back(0.1f * i);
  auto clip = std::make_shared<AudioClip>(ramp, 1000, 1);
  mixer.Play(once, clip, false, 1);
  std::vector<float> out = Mix(mixer, 6);
  EXPECT_TRUE(mixer.IsPlaying(once));
  EXPECT_NEAR(mixer.Time(once), 0.006, 1e-9);
  // Continues at sample 6, so frame 3 (out[6]) holds the last sample, 0.9, and the remaining six
  // frames lie past the end.
  out = Mix(mixer, 10);
  EXPECT_NEAR(out[0], 0.6f, 1e-6f);
  EXPECT_NEAR(out[6], 0.9f, 1e-6f);
  EXPECT_EQ(out[8], 0.0f) << "after its end the clip is silent";
  EXPECT_FALSE(mixer.IsPlaying(once));

  mixer.Play(looped, clip, true, 1);
  // 25 frames over a 10-sample clip make two full rounds and 5 samples more. Frame 23 therefore
  // reads sample 3, and Time reports the place within the clip, 0.005 s, not the total played.
  out = Mix(mixer, 25);
  EXPECT_TRUE(mixer.IsPlaying(looped));
  EXPECT_NEAR(out[2 * 10], 0.0f, 1e-6f) << "wraps to the start";
  EXPECT_NEAR(out[2 * 23], 0.3f, 1e-6f);
  EXPECT_NEAR(mixer.Time(looped), 0.005, 1e-9);
  mixer.Stop(looped);
  EXPECT_FALSE(mixer.IsPlaying(looped));
  for (float s : Mix(mixer, 5)) EXPECT_EQ(s, 0.0f);
}

TEST(AudioMixer, ResamplesAndSpreadsMonoToBothChannels) {
  AudioMixer mixer(2000);
  auto voice = mixer.CreateVoice();
  // 1000 Hz clip at a 2000 Hz output: every clip sample covers two output frames, the
  // second one halfway to the next sample.
  mixer.Play(voice, std::make_shared<AudioClip>(std::vector<float>{0.0f, 0.4f, 0.8f}, 1000, 1),
             false, 1);
  std::vector<float> out = Mix(mixer, 8);
  // After the last sample the mixer blends towards silence, so the sixth frame is halfway from 0.8
  // to 0, which is 0.4. Three clip samples fill six frames; the last two are empty.
  const float expected[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.4f, 0.0f, 0.0f};
  for (int f = 0; f < 8; ++f) {
    EXPECT_NEAR(out[f * 2], expected[f], 1e-6f) << f;
    EXPECT_EQ(out[f * 2], out[f * 2 + 1]);
  }
  EXPECT_FALSE(mixer.IsPlaying(voice));

  // A stereo clip keeps its channels apart.
  mixer.Play(voice,
             std::make_shared<AudioClip>(std::vector<float>{0.5f, -0.25f, 0.5f, -0.25f}, 2000, 2),
             false, 1);
  out = Mix(mixer, 1);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_NEAR(out[1], -0.25f, 1e-6f);
}

TEST(AudioMixer, MissingClipsAndReleasedVoicesPlayNothing) {
  AudioMixer mixer(1000);
  auto voice = mixer.CreateVoice();
  mixer.Play(voice, nullptr, false, 1);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  // Looped, so the silence below must come from the release and cannot be the clip running out.
  mixer.Play(voice, Constant(0.5f, 100), true, 1);
  mixer.ReleaseVoice(voice);
  EXPECT_FALSE(mixer.IsPlaying(voice));
  for (float s : Mix(mixer, 4)) EXPECT_EQ(s, 0.0f);
  mixer.Play(voice, Constant(0.5f, 100), true, 1);  // a released id stays silent
  EXPECT_FALSE(mixer.IsPlaying(voice));
}

}  // namespace
