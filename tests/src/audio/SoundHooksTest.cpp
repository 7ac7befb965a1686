/*
 * Checks that the function objects made by SoundHooks start the right clip on the sound manager
 * when gameplay code calls them. They are plugged into a real holder and combo controller or
 * called directly, and the result is read from the manager's active sources. The manager is looked
 * up at call time, so a hook can be made before it exists and does nothing without one.
 */
#include "src/audio/SoundHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/routine/RoutineOwner.h"
#include "src/audio/SoundManager.h"
#include "src/gameplay/ComboController.h"
#include "src/flow/rules/IComboDisplay.h"
#include "tests/src/audio/SoundFixture.h"
#include "tests/src/gameplay/PlayAreaFixture.h"

namespace {

using audio_test::SoundProbe;
using Game::SoundHooks;
using Game::SoundManager;

// Lets ComboController run without UI: display calls are ignored, but RoutineHost returns a
// reference and so needs a real owner on the world's routines.
class NullComboDisplay : public Game::IComboDisplay {
 public:
  explicit NullComboDisplay(engine::World& world) : _host(&world.Routines()) {}
  void SetCombo(int) override {}
  void SetDuration(float, float) override {}
  void Reset() override {}
  engine::RoutineOwner& RoutineHost() override { return _host; }

 private:
  engine::RoutineOwner _host;
};

// Level play on a headless play area with a sound manager, as the first scene wires it.
class SoundHooksTest : public gameplay_test::PlayAreaFixture {
 protected:
  SoundHooksTest() : probe(world) {}
  // Dereferences manager, so a test has to assign it first.
  std::vector<std::string> Playing() const { return SoundProbe::PlayingClips(*manager); }

  SoundProbe probe;
  SoundManager* manager = nullptr;
};

TEST_F(SoundHooksTest, HolderThrowHookPlaysTheThrowSound) {
  manager = &probe.MakeManager();
  Game::G7Holder* holder = MakeHolder();
  holder->PlaySfxThrowObject = SoundHooks::ThrowObject();
  Game::GObject* obj = MakeObject("A");
  ASSERT_TRUE(holder->AddObject(obj));
  // Adding and settling must prove silent first, so that the clip found later can come from the
  // throw alone.
  RunUntilSettled({obj});
  EXPECT_TRUE(Playing().empty());
  ASSERT_TRUE(holder->ThrowTargetObjectOutHolder(obj, [](bool) {}));
  EXPECT_EQ(Playing(), std::vector<std::string>{"Sounds/object_thrown.wav"});
}

TEST_F(SoundHooksTest, ComboHookPlaysTheSoundOfEachCollectionOfAChain) {
  manager = &probe.MakeManager();
  NullComboDisplay display(world);
  Game::ComboController combo(&display, SoundHooks::Combo());
  std::vector<std::string> heard;
  for (int i = 0; i < 7; ++i) {
    combo.TriggerMatch();
    // New sources go to the back of the list, so back() is the clip just started even while
    // earlier combo sounds still play.
    heard.push_back(manager->ActiveSources().back()->Clip()->Name());
  }
  // Seven matches against five clips: the sixth and seventh stay on the last one.
  EXPECT_EQ(heard, (std::vector<std::string>{"Sounds/combo_1.wav", "Sounds/combo_2.wav",
                                             "Sounds/combo_3.wav", "Sounds/combo_4.wav",
                                             "Sounds/combo_5.wav", "Sounds/combo_5.wav",
                                             "Sounds/combo_5.wav"}));
}

TEST_F(SoundHooksTest, PlayControllerHooksPlayTheirSounds) {
  struct Row {
    const char* name;
    std::function<void()> hook;
    const char* clip;
  };
  const std::vector<Row> rows = {
      {"tap", SoundHooks::TapButton(), "Sounds/tap.wav"},
      {"added", SoundHooks::AddedObject(), "Sounds/object_added.wav"},
      {"level complete", SoundHooks::LevelComplete(), "Sounds/level_complete.wav"},
  };
  // Made before the manager: a hook finds the manager when it runs.
  manager = &probe.MakeManager();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Stops the previous row's clip, which could otherwise still be playing and make the list two
    // long.
    manager->StopSFXs();
    row.hook();
    EXPECT_EQ(Playing(), std::vector<std::string>{row.clip});
  }
}

TEST_F(SoundHooksTest, VibrateHookFollowsTheSwitch) {
  manager = &probe.MakeManager();
  std::vector<audio_test::RumbleCall> rumbles;
  ASSERT_TRUE(world.System<engine::HapticsSystem>().UseDevice(
      std::make_unique<audio_test::RecordingHaptics>(rumbles)));
  auto vibrate = SoundHooks::Vibrate();
  vibrate();
  manager->SetVibrateOn(false);
  vibrate();
  EXPECT_EQ(rumbles.size(), 1u);
}

TEST_F(SoundHooksTest, HooksAreSilentWithoutAManager) {
  ASSERT_EQ(SoundManager::Instance(), nullptr);
  SoundHooks::ThrowObject()();
  SoundHooks::Combo()(3);
  SoundHooks::Vibrate()();
  // Made after the hooks ran, to show that their calls were dropped and not kept for a later
  // manager.
  manager = &probe.MakeManager();
  EXPECT_TRUE(manager->ActiveSources().empty());
}

}  // namespace
