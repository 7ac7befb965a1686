/*
 * Drives a whole LevelPlayFlow in a headless world: start-up, levels played by number, a win that
 * leads on to the next level, and the way home from the pause menu. The flow has to be started
 * before Controller() can be used, because the controller is reached through it. Results are read
 * back from the scripted events' list of calls, the player profile and the preferences file in the
 * fixture's temporary folder. Tests that need values from an earlier session write that file in a
 * block of their own, so that their Preferences object is gone before the flow opens the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/Text.h"
#include "engine/prefs/Preferences.h"
#include "src/audio/SoundManager.h"
#include "src/flow/ObjectFactory.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/levels/LevelManager.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PlayUI.h"
#include "src/screens/ScreenContext.h"
#include "tests/src/flow/LevelPlayFixture.h"

namespace flow_test {
namespace {

using Game::GObject;

// Picks by identifier instead of by touch: objects go straight to the controller, so no visible
// screen point has to be found for them.
class LevelPlayFlowTest : public LevelPlayFixture {
 protected:
  // Picks every object of the board group by group, as a player who never misses, and
  // waits after each group until its collection is over.
  void PickAllInGroups() {
    // Copied so that the loop does not lean on the controller's current level, which changes to
    // the next one after a win.
    const std::vector<std::string> ids = Controller()->CurrentLevelData().Board;
    for (const std::string& id : ids) {
      // One entry of Board stands for three objects, so four entries put twelve on the board.
      for (int k = 0; k < 3; ++k) {
        // Fetched anew for each pick, because a picked object leaves the board and must not be
        // found again.
        std::vector<GObject*> left = Controller()->Board()->Objects();
        auto it = std::find_if(left.begin(), left.end(), [&](GObject* o) { return o->ID == id; });
        ASSERT_NE(it, left.end()) << id;
        Controller()->SelectObject3D(*it);
        RunFrame();
      }
      // Gives up after 600 frames. A failed ASSERT returns from this helper only, and the calling
      // test carries on.
      ASSERT_TRUE(StepUntil([&] { return Idle(); }));
    }
  }
  // The whole text has to match, arguments included: "TrackGameStart(2, home)" does not count a
  // start of level 3 or one for another reason.
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(events.calls.begin(), events.calls.end(), call));
  }
};

TEST_F(LevelPlayFlowTest, StartSetsUpWhatPlayNeeds) {
  {
    // A player who switched the sound effects off last time.
    engine::Preferences before(PrefsFile());
    before.SetInt(Game::SoundManager::KEY_SFX, 0);
    ASSERT_TRUE(before.Save());
  }
  StartFlow();
  EXPECT_EQ(engine::Preferences::Instance(), flow->Prefs());
  EXPECT_EQ(flow->Prefs()->File(), PrefsFile());
  EXPECT_FALSE(scene.Sound->IsSfxOn()) << "the saved sound switches are loaded";
  // Only the effects switch was saved, so vibration shows its default.
  EXPECT_TRUE(scene.Sound->IsVibrateOn());
  auto& context = world.System<Game::ScreenContext>();
  EXPECT_EQ(context.Profile, flow->Profile());
  ASSERT_NE(context.Configs, nullptr);
  EXPECT_NE(context.Configs->Find(Game::ResourceID::Undo), nullptr);
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Controller()->Object().Name(), "GameplayController");
  EXPECT_EQ(Controller()->CameraGameplay(), scene.GameplayCamera);
  EXPECT_NE(Controller()->Screen(), nullptr) << "the play screen is shown";
  EXPECT_NE(Controller()->Holder(), nullptr);
  EXPECT_GT(flow->Factory()->GetTotalObject3D(), 80) << "the whole shipped catalogue";
  EXPECT_FALSE(flow->Levels()->LevelGenerations().empty()) << "the generation table is loaded";
}

// The app's services open the store before play starts and keep it; the flow then plays on
// that store, never opens a file of its own, and leaves the store behind when it goes.
TEST_F(LevelPlayFlowTest, AStoreHandedInIsPlayedOnAndOutlivesTheFlow) {
  engine::Preferences store(folder / "app.sqlite");
  Game::LevelPlayFlow::Options options;
  options.PrefsFile = PrefsFile();  // not read when a store is handed in
  options.Store = &store;
  // Built by hand because StartFlow has no way to pass Options.Store.
  flow = std::make_unique<Game::LevelPlayFlow>(
      world, scene, Game::LevelPlayFlow::Services{&ads, &events, &offer}, options);
  ASSERT_TRUE(flow->Start());
  EXPECT_EQ(flow->Prefs(), &store);
  EXPECT_EQ(engine::Preferences::Instance(), &store);
  Play(2, 0.5f);
  // The store is a local of this test and dies before the fixture's destructor would reset the
  // flow, so the flow has to go first, here.
  flow.reset();
  RunFrame();
  EXPECT_EQ(store.GetInt(Game::PlayerProfile::KEY_CURRENT_LEVEL), 2) << "play wrote to it";
  EXPECT_FALSE(std::filesystem::exists(PrefsFile())) << "no store of the flow's own";
  store.SetInt("STILL_OPEN", 1);
  EXPECT_TRUE(store.Save());
}

TEST_F(LevelPlayFlowTest, LevelNumbersPlayAsThePlayerSeesThem) {
  StartFlow();
  struct Row {
    const char* name;
    int number;
    bool tutorial;
  };
  // The rows share one flow and play in this order. The last row, level 2, is the current level
  // that the refused numbers below must leave in place.
  const Row rows[] = {
      {"level 1 is the tutorial", 1, true},        {"a hand-made level", 3, false},
      {"the last hand-made level", 80, false},     {"the first generated level", 81, false},
      {"a generated level far ahead", 250, false}, {"back to a hand-made one", 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto played = flow->Play(row.number);
    ASSERT_TRUE(played) << played.ErrorMessage();
    RunSeconds(0.5f);
    const Game::LevelData& level = Controller()->CurrentLevelData();
    EXPECT_EQ(level.Index, row.number);
    EXPECT_EQ(level.IsTutorial(), row.tutorial);
    EXPECT_FALSE(level.Board.empty());
    EXPECT_EQ(Controller()->Board()->Objects().size(), 3 * level.Board.size());
    EXPECT_EQ(flow->Profile()->CurrentLevel(), row.number) << "the level played is the current one";
    EXPECT_EQ(Controller()->Screen()->LevelText()->GetText(),
              "Level " + std::to_string(row.number));
  }
  for (int bad : {0, -1}) {
    SCOPED_TRACE(bad);
    auto played = flow->Play(bad);
    ASSERT_FALSE(played);
    EXPECT_NE(played.ErrorMessage().find("levels start at 1"), std::string::npos);
    EXPECT_EQ(flow->Profile()->CurrentLevel(), 2) << "a refused number changes nothing";
  }
}

TEST_F(LevelPlayFlowTest, WithoutANumberTheSavedCurrentLevelPlays) {
  {
    engine::Preferences before(PrefsFile());
    // The key is spelled out, so a renamed key, which would lose progress already saved, makes
    // this test fail.
    before.SetInt("CURRENT_LEVEL", 7);
    ASSERT_TRUE(before.Save());
  }
  StartFlow();
  ASSERT_TRUE(flow->Play());
  RunSeconds(0.5f);
  EXPECT_EQ(Controller()->CurrentLevelData().Index, 7);
}

TEST_F(LevelPlayFlowTest, AWonLevelSavesItsStarsAndTheNextLevelPlays) {
  // Each clip lasts a twentieth of a second, so the recording device has to be listening before
  // the win for its sound to be noted.
  ListenToTheScene();
  StartFlow();
  Play(2);
  PickAllInGroups();
  ASSERT_TRUE(StepUntil([&] { return Count("TrackGameEnd(completed)") == 1; }, 900));
  // Take returns the bits of everything heard so far, so the mask picks out one sound: 17 is Tap
  // and LevelComplete, and 17 & 16 gives 16.
  EXPECT_NE(audio->Take() & LevelComplete, 0) << "the level-complete sound";
  ASSERT_TRUE(StepUntil([&] { return Controller()->CurrentLevelData().Index == 3; }, 60));
  EXPECT_EQ(Count("TrackGameStart(3, next_level)"), 1);
  EXPECT_EQ(flow->Profile()->CurrentLevel(), 3);
  // Kept as a number because the profile is reached through the flow, which is gone when the saved
  // stars are compared.
  const int stars = flow->Profile()->Star();
  EXPECT_GE(stars, 4) << "a star a group at least";

  flow.reset();
  engine::Preferences after(PrefsFile());
  EXPECT_EQ(after.GetInt("CURRENT_LEVEL"), 3) << "the progress is saved";
  Game::ResourceConfigs configs;
  Game::PlayerProfile saved(after, configs);
  EXPECT_EQ(saved.Star(), stars);
}

TEST_F(LevelPlayFlowTest, HomeOnThePauseMenuAsksTheProgramOrStartsTheLevelAgain) {
  struct Row {
    const char* name;
    bool programDecides;
  };
  for (const Row& row : {Row{"the program decides", true}, Row{"no decision: play again", false}}) {
    SCOPED_TRACE(row.name);
    // The second row goes on with the first row's flow and its recorded calls.
    if (!flow) StartFlow();
    int homes = 0;
    // The handler refers to this pass's `homes`, so OnHome is set again in each pass before
    // anything can call it. An empty function stands for no decision.
    flow->OnHome = row.programDecides ? std::function<void()>([&] { ++homes; }) : nullptr;
    Play(2, 1.0f);
    // The list of calls spans both rows, so the check below is on the difference: no new start
    // when the program decides, one more when it does not.
    const int starts = Count("TrackGameStart(2, home)");
    Controller()->OnPauseTouched();
    // The menu gets half a second to open, since ButtonPoint reads the button's place on the
    // screen at that moment.
    RunSeconds(0.5f);
    auto home = ButtonPoint(Game::PauseUI::Name, "Panel/BtnHome");
    ASSERT_TRUE(home);
    Touch(*home);
    RunSeconds(1.0f);
    EXPECT_EQ(homes, row.programDecides ? 1 : 0);
    EXPECT_EQ(Count("TrackGameStart(2, home)"), starts + (row.programDecides ? 0 : 1));
  }
}

}  // namespace
}  // namespace flow_test
