#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioDevice.h"
#include "src/audio/SoundManager.h"
#include "tests/src/audio/SoundFixture.h"
#include "tests/support/GameFixture.h"

namespace {

// The tap through the real SDL backend, recorded by SDL's disk driver: with effects on the
// file holds the tap's length of sound; with effects off it holds silence only.
class SoundOutputTest : public testing_support::GameFixture {
 protected:
  struct Heard {
    double Seconds = 0;  // from the first to the last audible sample
    float Peak = 0;
  };

  Heard RecordTap(bool sfxOn) {
    const std::filesystem::path file = folder / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
      audio_test::SoundProbe probe(world);
      Game::SoundManager& manager = probe.MakeManager();
      auto& audio = world.System<engine::AudioSystem>();
      EXPECT_TRUE(audio.UseDevice(std::make_unique<engine::SdlAudioDevice>(512)));
      manager.SetSfxOn(sfxOn);
      manager.PlaySfxTapButton();
      // The disk driver plays in real time; the source comes back once the tap has ended.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!manager.ActiveSources().empty() && std::chrono::steady_clock::now() < deadline) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      EXPECT_TRUE(manager.ActiveSources().empty());
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      (void)audio.UseDevice(std::make_unique<engine::HeadlessAudioDevice>());
      world.DestroyImmediate(&manager.Object());
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    EXPECT_FALSE(samples.empty());
    Heard heard;
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (std::fabs(samples[i]) > 0.01f) {
        first = std::min(first, i);
        last = i;
      }
      heard.Peak = std::max(heard.Peak, std::fabs(samples[i]));
    }
    if (first < last) heard.Seconds = double(last - first) / 2 / 44100;  // stereo frames
    return heard;
  }
};

TEST_F(SoundOutputTest, TapReachesTheSpeakerOnlyWithEffectsOn) {
  const Heard on = RecordTap(true);
  EXPECT_NEAR(on.Seconds, 0.07, 0.015);
  EXPECT_GT(on.Peak, 0.2f);
  const Heard off = RecordTap(false);
  EXPECT_EQ(off.Peak, 0);
}

}  // namespace
