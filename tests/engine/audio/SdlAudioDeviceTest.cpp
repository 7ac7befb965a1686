#include "engine/audio/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/AudioMixer.h"

namespace {

// SDL's disk driver writes what the device plays to a file: the mixed output of a clip
// played through the real backend must be there, with the clip's length and level.
TEST(SdlAudioDevice, DiskDriverRecordsTheMixedClip) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("velmoth_audio_" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);

  const int rate = 44100;
  const double seconds = 0.25;
  std::vector<float> tone;
  for (int i = 0; i < int(seconds * 22050); ++i)
    tone.push_back(0.5f * std::sin(2 * 3.14159265f * 441 * i / 22050.0f));
  auto clip = std::make_shared<engine::AudioClip>(tone, 22050, 1);

  engine::AudioMixer mixer(rate);
  {
    engine::SdlAudioDevice device(512);
    engine::Status opened = device.Open(mixer);
    ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
    auto voice = mixer.CreateVoice();
    mixer.Play(voice, clip, false, 0.8f);
    // The disk driver plays in real time; wait for the end with a generous bound.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer.IsPlaying(voice) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(mixer.IsPlaying(voice));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    device.Close();
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  std::filesystem::remove(file);
  ASSERT_FALSE(samples.empty());
  size_t first = samples.size(), last = 0;
  float peak = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::fabs(samples[i]) > 0.01f) {
      first = std::min(first, i);
      last = i;
    }
    peak = std::max(peak, std::fabs(samples[i]));
  }
  ASSERT_LT(first, last);
  const double heard = double(last - first) / 2 / rate;  // stereo frames
  EXPECT_NEAR(heard, seconds, 0.01);
  EXPECT_NEAR(peak, 0.4f, 0.01f);
}

}  // namespace
