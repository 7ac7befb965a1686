/*
 * Tests the audio component inside a simulated world, where stepping frames takes the place of a
 * sound device. Play, Stop, looping and deactivation are judged by IsPlaying after a known number
 * of 1/60 s frames; volume is read from the samples of the world's shared mixer.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

class AudioSourceTest : public testing_support::WorldFixture {
 protected:
  AudioSource& MakeSource() { return *world.CreateObject("speaker")->AddComponent<AudioSource>(); }
  static std::shared_ptr<const AudioClip> Tone(double seconds) {
    const int rate = 22050;
    return std::make_shared<AudioClip>(std::vector<float>(size_t(seconds * rate), 0.25f), rate, 1);
  }
};

// Headless, a clip plays for its length of unscaled frame time.
TEST_F(AudioSourceTest, HeadlessClipEndsAfterItsLength) {
  AudioSource& source = MakeSource();
  source.SetClip(Tone(0.5));
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  RunFrames(27);  // 0.45 s
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 0.45f, 0.02f);
  RunFrames(4);  // 0.517 s
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, TimeScaleDoesNotStretchSound) {
  AudioSource& source = MakeSource();
  source.SetClip(Tone(0.25));
  world.GetTime().TimeScale = 0;
  source.Play();
  // 16 frames are about 0.267 s, just past the 0.25 s clip, so it ends although scaled time stands
  // still.
  RunFrames(16);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, LoopsUntilStoppedAndDisablingStops) {
  AudioSource& source = MakeSource();
  source.SetClip(Tone(0.1));
  source.SetLoop(true);
  source.Play();
  // Half a second is five times the clip's length, so only looping can keep it playing.
  RunFrames(30);
  EXPECT_TRUE(source.IsPlaying());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  source.Play();
  source.Object().SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, VolumeReachesThePlayingSoundAndMissingClipPlaysNothing) {
  AudioSource& source = MakeSource();
  source.SetClip(Tone(1));
  source.Play();
  source.SetVolume(0.5f);
  auto& mixer = world.System<engine::AudioSystem>().Mixer();
  std::vector<float> out(4);
  // Mixes two stereo frames, hence four floats. The tone's constant 0.25 times the volume of 0.5,
  // set after Play, gives 0.125 at any output rate.
  mixer.Mix(out.data(), 2);
  EXPECT_NEAR(out[0], 0.125f, 1e-6f);
  source.SetVolume(3);
  EXPECT_EQ(source.Volume(), 1.0f);

  AudioSource& silent = MakeSource();
  silent.Play();
  EXPECT_FALSE(silent.IsPlaying());
}

}  // namespace
