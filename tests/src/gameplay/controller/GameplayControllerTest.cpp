#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "src/core/C.h"
#include "src/flow/ObjectFactory.h"
#include "src/gameplay/ComboController.h"
#include "src/gameplay/EffectManager.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/gameplay/TutorialStep.h"
#include "src/levels/LevelData.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PlayUI.h"
#include "src/screens/ScreenComponents.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenSprites.h"
#include "src/screens/UIBtnBooster.h"
#include "src/screens/UnlockItemUI.h"
#include "src/ui/UIController.h"
#include "src/ui/UIManager.h"
#include "tests/src/gameplay/controller/GameplayControllerFixture.h"
#include "tests/src/screens/PlayScreenRig.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedBoosterOffer.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace gameplay_test {
namespace {

using engine::Vector2;
using engine::Vector3;
using Game::GameplayController;
using Game::GObject;
using Game::TypeLose;
using Velmoth::Common::UI::UIController;

TEST_F(GameplayControllerTest, LoadPlacesThreeCopiesOfEveryIdentifierFromItsOwnCopyOfTheLevel) {
  level.Index = 4;
  level.Board = Ids(10);
  level.Duration = 90;
  controller->LoadLevel(level, "home");
  RunFrame();
  // Nothing happens until the 0.2 s have passed.
  EXPECT_EQ(controller->Board()->ObjectCount(), 0u);
  EXPECT_TRUE(events.calls.empty());
  RunSeconds(GameplayController::LoadDelay + 0.05f);
  EXPECT_EQ(controller->Board()->ObjectCount(), 30u);
  for (GObject* o : controller->Board()->Objects())
    EXPECT_EQ(o->Object().Name(), "Object_" + o->ID);
  EXPECT_EQ(controller->CurrentLevelData(), level);
  EXPECT_EQ(controller->BackupLevelData(), level);
  EXPECT_EQ(events.calls.front(), "TrackGameStart(4, home)");
  EXPECT_EQ(events.session.Level, 4);
  EXPECT_NEAR(controller->CurrentTimer(), 90.0f, 0.1f);
  EXPECT_TRUE(controller->CountdownRunning());
  EXPECT_EQ(CountdownText(), "01:30");
}

TEST_F(GameplayControllerTest, AWinGivesOneBonusStarPerTenSecondsLeftAndReportsAfterTheyLand) {
  struct Row {
    const char* name;
    float left;
    int bonus;
  };
  const Row rows[] = {{"29.9 s left", 29.9f, 2}, {"9.99 s left", 9.99f, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    completed.clear();
    Load({Id(0)}, 100);
    Pick(Id(0));
    Pick(Id(0));
    WaitIdle();
    Pick(Id(0));
    // The countdown stands still from here, so the check sees exactly the time wanted.
    controller->PauseGame();
    controller->AddTime(row.left - controller->CurrentTimer());
    ASSERT_TRUE(StepUntil([&] { return controller->IsOver(); }));
    const float checkedAt = Seconds();
    EXPECT_FLOAT_EQ(controller->CurrentTimer(), row.left);
    std::string shownAtReport;
    controller->OnLevelCompleted = [&](const Game::LevelData& level, int stars) {
      completed.push_back({level.Index, stars, Seconds()});
      shownAtReport = controller->Screen()->StarsText()->GetText();
    };
    ASSERT_TRUE(StepUntil([&] { return !completed.empty(); }, 60 * 6));
    // The report waits for the last star to land, then 1 s: the last bonus star lands
    // (b - 1) x 0.2 s + 2.3 s after the check; the collection's own star, started just
    // before the check, at most 2.3 s after it.
    const float since = completed[0].At - checkedAt;
    if (row.bonus > 0) {
      const float wait = (row.bonus - 1) * GameplayController::BonusStarStagger +
                         Game::EffectManager::StarFlightSeconds;
      EXPECT_NEAR(since, wait + GameplayController::CompleteDelay, 0.05f);
    } else {
      EXPECT_GT(since, GameplayController::CompleteDelay + 0.5f);
      EXPECT_LE(since,
                Game::EffectManager::StarFlightSeconds + GameplayController::CompleteDelay + 0.05f);
    }
    // Every star of the attempt is reported, and the counter shows them all by then.
    EXPECT_EQ(completed[0].Stars, row.bonus + 1);
    EXPECT_EQ(shownAtReport, std::to_string(row.bonus + 1));
    EXPECT_EQ(controller->StarsInFlight(), 0);
    EXPECT_EQ(completed[0].Index, 1);
    EXPECT_TRUE(std::find(events.calls.begin(), events.calls.end(), "TrackGameEnd(completed)") ==
                events.calls.end());
  }
}

// A star whose flight is stopped before it lands still counts: the win reports it after
// the stars' flight time at most.
TEST_F(GameplayControllerTest, AWinReportsStarsWhoseFlightWasStopped) {
  Load({Id(0)}, 100);
  for (int j = 0; j < 3; ++j) Pick(Id(0));
  ASSERT_TRUE(StepUntil([&] { return controller->StarsInFlight() > 0; }));
  const int earned = controller->Stars();
  controller->Effects()->StopAllEffects();
  ASSERT_TRUE(StepUntil([&] { return !completed.empty(); }, 60 * 6));
  EXPECT_GE(earned, 1);
  EXPECT_EQ(completed[0].Stars, controller->Stars());
  EXPECT_GE(completed[0].Stars, earned);
  EXPECT_EQ(controller->Screen()->StarsText()->GetText(), std::to_string(controller->Stars()));
}

TEST_F(GameplayControllerTest, AFullHolderLosesAndShowsTheGameOverScreen) {
  Load(Ids(8), 300);
  LoseByFullHolder();
  EXPECT_TRUE(controller->IsOver());
  EXPECT_TRUE(controller->Holder()->IsFull());
  EXPECT_NE(Shown<Game::GameOverUI>("GameOverUI"), nullptr);
  EXPECT_FALSE(controller->CountdownRunning());
  EXPECT_EQ(events.session.StarCollected, 0);
}

TEST_F(GameplayControllerTest, TheTimeRunsOutOnTheFrameAfterTheCountdownReachesZero) {
  Load({Id(0)}, 2, 0.5f);
  ASSERT_TRUE(StepUntil([&] { return controller->CurrentTimer() <= 0.4f; }, 200));
  EXPECT_GT(controller->CurrentTimer(), 0.0f);
  EXPECT_EQ(CountdownText(), "00:00");
  EXPECT_FALSE(controller->IsOver());
  ASSERT_TRUE(StepUntil([&] { return controller->CurrentTimer() == 0.0f; }, 60));
  EXPECT_FALSE(controller->IsOver()) << "lost on the frame the countdown reached 0";
  RunFrame();
  EXPECT_TRUE(controller->IsOver());
  RunFrame();
  EXPECT_NE(Shown<Game::GameOverUI>("GameOverUI"), nullptr);
}

TEST_F(GameplayControllerTest, ARevivePaysOnceAndPlayGoesOn) {
  struct Row {
    const char* name;
    TypeLose type;
    bool watchAd;
  };
  const Row rows[] = {{"full holder, coins", TypeLose::FullHolder, false},
                      {"time up, coins", TypeLose::TimerUp, false},
                      {"full holder, coins from an ad", TypeLose::FullHolder, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int price = rig.economy->GetRevivePrice();
    const int adCoins = rig.economy->GetRewardWatchAd();
    rig.profile->SetCoin(row.watchAd ? price - adCoins : price + 5);
    events.calls.clear();
    Load(Ids(8), 300);
    if (row.type == TypeLose::FullHolder)
      LoseByFullHolder();
    else
      LoseByTime();
    ASSERT_TRUE(controller->IsOver());
    OpenOffer(row.type);
    const int before = rig.profile->Coin();
    if (row.watchAd) {
      Tap("GameOverUI", "Offer/BtnWatchAd");
      EXPECT_EQ(rig.profile->Coin(), before + adCoins);
      RunSeconds(0.5f);
      Tap("RewardUI", "Panel/BtnClaim");
      RunSeconds(1.0f);
    }
    const int paying = rig.profile->Coin();
    Tap("GameOverUI", "Offer/BtnContinue");
    Tap("GameOverUI", "Offer/BtnContinue");
    EXPECT_EQ(rig.profile->Coin(), paying - price) << "charged once";
    RunSeconds(0.7f);
    EXPECT_FALSE(controller->IsOver());
    EXPECT_TRUE(controller->CountdownRunning());
    const std::string source =
        row.type == TypeLose::FullHolder ? "revive_fullholder" : "revive_timerup";
    EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(),
                         "TrackResourceEvent(decrease, Coin, " + source + ", " +
                             std::to_string(paying) + ", " + std::to_string(paying - price) + ")"),
              1);
    if (row.type == TypeLose::FullHolder) {
      EXPECT_TRUE(controller->Holder()->IsEmpty());
      EXPECT_EQ(controller->Board()->ObjectCount(), 24u);
      EXPECT_EQ(events.session.NoMoreMove, 1);
    } else {
      EXPECT_NEAR(controller->CurrentTimer(), Game::C::GameConfig::BonusTime, 0.8f);
      EXPECT_EQ(events.session.TimeUp, 1);
    }
    // The countdown goes on after the revive.
    const float t = controller->CurrentTimer();
    RunSeconds(1.0f);
    EXPECT_NEAR(controller->CurrentTimer(), t - 1.0f, 0.05f);
  }
}

TEST_F(GameplayControllerTest, ARestartAfterRevivesLoadsTheLevelAsFirstLoaded) {
  rig.profile->SetCoin(10000);
  Load(Ids(8), 300);
  const Game::LevelData first = level;
  for (int i = 0; i < 2; ++i) {
    LoseByFullHolder();
    OpenOffer(TypeLose::FullHolder);
    Tap("GameOverUI", "Offer/BtnContinue");
    RunSeconds(1.0f);
    ASSERT_FALSE(controller->IsOver());
    StepUntil(
        [&] {
          for (GObject* o : controller->Board()->Objects())
            if (!o->Body()->IsSleeping()) return false;
          return true;
        },
        300);
  }
  Tap("PlayUI", "TopBar/BtnPause");
  RunSeconds(0.5f);
  Tap("PauseUI", "Panel/BtnRestart");
  RunSeconds(0.5f);
  Tap("QuitUI", "Panel/BtnYes");
  RunSeconds(0.6f);
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "TrackGameStart(1, restart)"), 1);
  EXPECT_EQ(controller->CurrentLevelData(), first);
  EXPECT_EQ(controller->Board()->ObjectCount(), 24u);
  EXPECT_TRUE(controller->Holder()->IsEmpty());
  EXPECT_FALSE(controller->IsOver());
  EXPECT_EQ(controller->Stars(), 0);
  EXPECT_TRUE(controller->RevertDatas().empty());
  EXPECT_NEAR(controller->CurrentTimer(), 300.0f, 0.5f);
}

TEST_F(GameplayControllerTest, ThePauseMenuFreezesTheCountdownAndTheComboUntilResumed) {
  Load({Id(0), Id(1), Id(2)}, 100);
  // Two collections: the combo's countdown runs.
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 3; ++j) Pick(Id(k));
    WaitIdle();
  }
  ASSERT_TRUE(controller->Combo()->CountdownRunning());
  Tap("PlayUI", "TopBar/BtnPause");
  ASSERT_TRUE(controller->IsPause());
  const float timer = controller->CurrentTimer();
  const float combo = controller->Combo()->Duration();
  RunSeconds(2.0f);
  EXPECT_EQ(controller->CurrentTimer(), timer);
  EXPECT_EQ(controller->Combo()->Duration(), combo);
  Tap("PauseUI", "Panel/BtnResume");
  RunSeconds(1.0f);
  EXPECT_FALSE(controller->IsPause());
  EXPECT_LT(controller->CurrentTimer(), timer - 0.3f);
  EXPECT_LT(controller->Combo()->Duration(), combo - 0.3f);
}

// Two picks on their way, the first arriving into a holder the second has filled: the
// second completes a group, so this is no loss.
TEST_F(GameplayControllerTest, AHolderFilledByAPickStillFlyingIsNoLoss) {
  Load(Ids(5), 300);
  for (int i = 1; i < 5; ++i) {
    Pick(Id(i));
    WaitIdle();
  }
  Pick(Id(0));
  WaitIdle();
  Pick(Id(0));
  Pick(Id(0));
  ASSERT_TRUE(controller->Holder()->IsFull());
  WaitIdle();
  RunFrames(5);
  EXPECT_FALSE(controller->IsOver());
  EXPECT_EQ(Shown<Game::GameOverUI>("GameOverUI"), nullptr);
  EXPECT_EQ(controller->Holder()->GetHolderObjects().size(), 4u);
}

// The time runs out while the third object of a group flies: the group is still collected
// and its objects go back to the factory.
TEST_F(GameplayControllerTest, ALossLetsThePickUnderWayFinish) {
  Load({Id(0), Id(1)}, 300);
  Pick(Id(0));
  Pick(Id(0));
  WaitIdle();
  Pick(Id(0));
  controller->AddTime(0.02f - controller->CurrentTimer());
  RunFrames(3);
  ASSERT_TRUE(controller->IsOver());
  ASSERT_EQ(controller->PicksUnderWay(), 1) << "the loss came after the pick had ended";
  WaitIdle();
  RunSeconds(1.0f);
  EXPECT_TRUE(controller->Holder()->IsEmpty());
  EXPECT_EQ(factory.Pools().StoredCount(Id(0)), 3u);
  EXPECT_NE(Shown<Game::GameOverUI>("GameOverUI"), nullptr);
}

// Once the level is won the next one follows by itself: the pause button and the back key
// open no menu in the wait, which would stay open over the next level's running countdown.
TEST_F(GameplayControllerTest, NoPauseMenuOnceTheLevelIsWon) {
  Load({Id(0)}, 100);
  for (int j = 0; j < 3; ++j) Pick(Id(0));
  ASSERT_TRUE(StepUntil([&] { return controller->IsOver(); }));
  Tap("PlayUI", "TopBar/BtnPause");
  RunFrame();
  EXPECT_EQ(Shown<Game::PauseUI>("PauseUI"), nullptr);
  input.Back();
  RunFrames(2);
  EXPECT_EQ(Shown<Game::PauseUI>("PauseUI"), nullptr);
  EXPECT_TRUE(StepUntil([&] { return !completed.empty(); }, 60 * 6));
}

// The pause button touched within 0.2 s of the level start: the start's resume, still
// waiting, must not end that pause.
TEST_F(GameplayControllerTest, APauseCancelsAResumeStillWaiting) {
  level.Index = 1;
  level.Board = Ids(3);
  level.Duration = 100;
  controller->LoadLevel(level, "home");
  ASSERT_TRUE(StepUntil([&] { return controller->Board()->ObjectCount() > 0; }, 60));
  Tap("PlayUI", "TopBar/BtnPause");
  ASSERT_TRUE(controller->IsPause());
  const float timer = controller->CurrentTimer();
  RunSeconds(1.0f);
  EXPECT_TRUE(controller->IsPause());
  EXPECT_EQ(controller->CurrentTimer(), timer);
}

// The pause menu opened while an introduced booster flies to its button: its landing must
// not end the menu's pause.
TEST_F(GameplayControllerTest, AnIntroductionLandingLeavesALaterPauseInPlace) {
  rig.profile->SetCurrentLevel(3);  // the Hint booster is due
  Load(Ids(3), 300, 0.3f);
  ASSERT_TRUE(StepUntil([&] { return Shown<Game::UnlockItemUI>("UnlockItemUI") != nullptr; }, 120));
  EXPECT_TRUE(controller->IsPause());
  RunSeconds(Game::UnlockItemUI::ShowOkDelay + 0.2f);
  Tap("UnlockItemUI", "Panel/BtnOK");
  RunSeconds(1.0f);
  Tap("PlayUI", "TopBar/BtnPause");
  ASSERT_NE(Shown<Game::PauseUI>("PauseUI"), nullptr);
  RunSeconds(Game::PlayUI::IntroGrowSeconds + Game::PlayUI::IntroPathSeconds + 0.5f);
  EXPECT_TRUE(rig.profile->HaveIntroduceBooster(Game::ResourceID::Hint)) << "it has landed";
  EXPECT_TRUE(controller->IsPause());
}

TEST_F(GameplayControllerTest, HowToPlayKeepsPlayPausedUntilTheGuideCloses) {
  Load(Ids(3), 100);
  Tap("PlayUI", "TopBar/BtnPause");
  RunSeconds(0.5f);
  Tap("PauseUI", "Panel/BtnHowtoplay");
  RunSeconds(1.0f);
  ASSERT_NE(Shown<UIController>("TutorialUI"), nullptr);
  EXPECT_TRUE(controller->IsPause());
  const float timer = controller->CurrentTimer();
  Tap("TutorialUI", "Panel/BtnClose");
  RunSeconds(1.0f);
  EXPECT_FALSE(controller->IsPause());
  EXPECT_LT(controller->CurrentTimer(), timer - 0.3f);
}

// Stars still flying from an attempt must not land in the next one, nor after the exit.
TEST_F(GameplayControllerTest, EffectsEndWithTheirAttempt) {
  struct Row {
    const char* name;
    bool exit;
  };
  for (const Row& row : {Row{"restart", false}, Row{"exit", true}}) {
    SCOPED_TRACE(row.name);
    Load({Id(0), Id(1)}, 100);
    for (int j = 0; j < 3; ++j) Pick(Id(0));
    WaitIdle();
    ASSERT_GT(controller->Effects()->RunningEffects(), 0u);
    if (row.exit) {
      const int earned = controller->Stars();
      const int flying = controller->StarsInFlight();
      controller->Exit();
      EXPECT_EQ(controller->Effects()->RunningEffects(), 0u);
      RunSeconds(3.0f);
      // Nothing lands: the count and the flights stand as they were at the exit.
      EXPECT_EQ(controller->Stars(), earned);
      EXPECT_EQ(controller->StarsInFlight(), flying);
      EXPECT_EQ(controller->Screen(), nullptr);
      continue;
    }
    controller->LoadLevel(controller->BackupLevelData(), "restart");
    RunSeconds(GameplayController::LoadDelay + 0.05f);
    EXPECT_EQ(controller->Effects()->RunningEffects(), 0u);
    RunSeconds(3.0f);
    EXPECT_EQ(controller->Stars(), 0);
  }
}

}  // namespace
}  // namespace gameplay_test

namespace gameplay_test {
namespace {

// Every booster unlocked and introduced, with stock on the buttons.
class GameplayBoosterTest : public GameplayControllerTest {
 protected:
  void Unlock() {
    rig.profile->SetCurrentLevel(8);
    for (auto type : {Game::ResourceID::Hint, Game::ResourceID::Time, Game::ResourceID::Undo}) {
      rig.profile->SetIntroduceBooster(type);
      rig.profile->SetCountBooster(type, 2);
    }
  }
  void TapBooster(const char* name) { Tap("PlayUI", std::string("Footer/Boosters/") + name); }
  int Stock(Game::ResourceID type) const { return rig.profile->GetCountBooster(type); }
};

TEST_F(GameplayBoosterTest, HintPicksTheGroupTheHolderWaitsFor) {
  Unlock();
  Load({Id(0), Id(1), Id(2)}, 300);
  Pick(Id(1));
  Pick(Id(1));
  WaitIdle();
  TapBooster("BtnHint");
  EXPECT_EQ(Stock(Game::ResourceID::Hint), 1);
  RunSeconds(Game::EffectManager::HintLiftSeconds + 0.1f);
  WaitIdle();
  RunFrames(2);
  EXPECT_TRUE(controller->Holder()->IsEmpty());
  EXPECT_EQ(controller->Board()->ObjectCount(), 6u);
  for (GObject* o : controller->Board()->Objects()) EXPECT_NE(o->ID, Id(1));
  EXPECT_EQ(events.session.HintUsed, 1);
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(),
                       "TrackResourceEvent(decrease, Hint, use_item, 2, 1)"),
            1);
}

TEST_F(GameplayBoosterTest, TimeAddsSixtySecondsWhenItsClockLands) {
  Unlock();
  Load({Id(0)}, 100);
  TapBooster("BtnTime");
  const float before = controller->CurrentTimer();
  RunSeconds(Game::EffectManager::BonusTimeFlightSeconds - 0.2f);
  EXPECT_LT(controller->CurrentTimer(), before);
  RunSeconds(0.4f);
  EXPECT_NEAR(controller->CurrentTimer(),
              before - Game::EffectManager::BonusTimeFlightSeconds + Game::C::GameConfig::BonusTime,
              0.3f);
  EXPECT_EQ(events.session.TimeUsed, 1);
}

TEST_F(GameplayBoosterTest, UndoTakesBackTheLatestPick) {
  struct Row {
    const char* name;
    int picks;  // of one identifier, the last one undone
  };
  for (const Row& row : {Row{"a pick that collected nothing", 1}, Row{"a completing pick", 3}}) {
    SCOPED_TRACE(row.name);
    Unlock();
    events.session.OnReset();
    Load({Id(0), Id(1)}, 300);
    for (int j = 0; j < row.picks; ++j) Pick(Id(0));
    WaitIdle();
    RunSeconds(Game::EffectManager::StarFlightSeconds);
    const int stars = controller->Stars();
    TapBooster("BtnUndo");
    RunSeconds(1.0f);
    WaitIdle();
    EXPECT_EQ(events.session.UndoUsed, 1);
    EXPECT_EQ(controller->Holder()->GetHolderObjects().size(), static_cast<size_t>(row.picks - 1));
    // The undone object is back on the board; a collected group's two older members are
    // back in the holder.
    EXPECT_EQ(controller->Board()->ObjectCount(), static_cast<size_t>(7 - row.picks));
    std::set<GObject*> listed;
    for (GObject* o : controller->Board()->Objects()) {
      EXPECT_TRUE(o->Object().ActiveInHierarchy()) << "a pooled object is listed";
      EXPECT_TRUE(listed.insert(o).second) << "listed twice";
    }
    EXPECT_EQ(controller->Stars(), row.picks == 3 ? stars - 1 : stars);
    EXPECT_TRUE(controller->RevertDatas().size() == static_cast<size_t>(row.picks - 1));
  }
}

// Boosters asked for when they cannot act spend nothing.
TEST_F(GameplayBoosterTest, ABoosterThatCannotActSpendsNothing) {
  Unlock();
  Load(Ids(8), 300);
  Pick(Id(0));
  WaitIdle();
  // Undo while a later pick is still on its way (the object farthest from the holder flies
  // long enough): refused, though an older pick has its record.
  GObject* far = nullptr;
  for (GObject* o : controller->Board()->Objects())
    if (VisiblePoint(o) &&
        (!far || o->GetTransform().Position().z > far->GetTransform().Position().z))
      far = o;
  ASSERT_NE(far, nullptr);
  const Vector2 p = *VisiblePoint(far);
  input.Down(p);
  RunFrame();
  input.Up(p);
  RunFrame();
  ASSERT_GT(controller->PicksUnderWay(), 0);
  TapBooster("BtnUndo");
  EXPECT_EQ(Stock(Game::ResourceID::Undo), 2);
  WaitIdle();
  EXPECT_EQ(controller->Holder()->GetHolderObjects().size(), 2u);
  EXPECT_EQ(controller->RevertDatas().size(), 2u);
  // Every booster while play is paused (a menu or an offer over the play screen).
  controller->PauseGame();
  for (auto type : {Game::ResourceID::Hint, Game::ResourceID::Time, Game::ResourceID::Undo}) {
    controller->OnBooster(type);
    EXPECT_EQ(Stock(type), 2) << Game::ToString(type);
  }
  WaitIdle();
  EXPECT_EQ(controller->Holder()->GetHolderObjects().size(), 2u);
  controller->ResumeGame();
  // Every booster once the attempt is lost.
  LoseByTime();
  for (auto type : {Game::ResourceID::Hint, Game::ResourceID::Time, Game::ResourceID::Undo}) {
    controller->OnBooster(type);
    EXPECT_EQ(Stock(type), 2) << Game::ToString(type);
  }
  RunSeconds(2.0f);
  EXPECT_EQ(controller->CurrentTimer(), 0.0f);
  EXPECT_EQ(events.session.HintUsed + events.session.TimeUsed + events.session.UndoUsed, 0);
}

// Objects out of the factory that are neither listed on the board nor held: left behind.
std::vector<GObject*> Stranded(const GameplayController& c) {
  std::vector<GObject*> out;
  for (engine::Transform* t : c.Object().GetTransform().Children()) {
    auto* o = t->Object().GetComponent<GObject>();
    if (o && t->Object().ActiveInHierarchy() && !c.Board()->Contains(o) &&
        c.Holder()->ItemInHolders().IndexOf(o) < 0)
      out.push_back(o);
  }
  return out;
}

// A level load gives every object back at once and starts the attempt 0.2 s later: a booster
// that acts in between must not reach the objects that went back, nor leave objects of its
// own behind the new attempt.
TEST_F(GameplayBoosterTest, ABoosterBetweenALoadAndItsStartLeavesNothingBehind) {
  struct Row {
    const char* name;
    std::function<void()> before;  // what the attempt did before the load
    float lead;                    // seconds from the booster to the load
    const char* booster;
  };
  const Row rows[] = {
      // The undo would restore a collected group into the emptied holder.
      {"undo of a collection",
       [this] {
         for (int j = 0; j < 3; ++j) Pick(Id(0));
       },
       0, "BtnUndo"},
      {"undo of a pick", [this] { Pick(Id(0)); }, 0, "BtnUndo"},
      // The hint's lift ends after the load, before the attempt starts, and would pick
      // objects the load gave back.
      {"hint lifting", [] {}, Game::EffectManager::HintLiftSeconds - 0.15f, "BtnHint"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Unlock();
    Load({Id(0), Id(1)}, 300);
    row.before();
    WaitIdle();
    RunSeconds(0.5f);
    const size_t strandedBefore = Stranded(*controller).size();
    if (row.lead > 0) {
      TapBooster(row.booster);
      RunSeconds(row.lead);
      controller->LoadLevel(controller->BackupLevelData(), "restart");
    } else {
      controller->LoadLevel(controller->BackupLevelData(), "restart");
      TapBooster(row.booster);
    }
    // Nothing enters the emptied holder before the attempt starts.
    for (int f = 0; f < 20 && controller->Holder()->IsEmpty(); ++f) RunFrame();
    EXPECT_TRUE(controller->Holder()->IsEmpty()) << controller->Holder()->GetHolderObjects()[0]->ID;
    RunSeconds(GameplayController::LoadDelay + 1.0f);
    EXPECT_TRUE(controller->Holder()->IsEmpty());
    EXPECT_EQ(controller->Board()->ObjectCount(), 6u);
    for (GObject* o : controller->Board()->Objects())
      EXPECT_TRUE(o->Object().ActiveInHierarchy()) << "a pooled object is listed";
    EXPECT_EQ(Stranded(*controller).size(), strandedBefore) << "objects left behind";
  }
}

// The Hint picks its three objects at once; they arrive in any order. When the middle one
// arrives last it completes the group, and the record names the two others' slots, which
// are not side by side (4 and 6 in a holder of four others). Its undo must put them back
// side by side and throw the third from a slot that exists.
TEST_F(GameplayBoosterTest, UndoOfAHintWhoseMiddleObjectArrivedLastRestoresTheGroupPacked) {
  Unlock();
  Load({Id(0), Id(1), Id(2), Id(3), Id(4)}, 300);
  // The hint's objects in the board's order: the first and the last near the holder, the
  // middle one at the far wall.
  std::vector<GObject*> hint;
  for (GObject* o : controller->Board()->Objects())
    if (o->ID == Id(0)) hint.push_back(o);
  ASSERT_EQ(hint.size(), 3u);
  const engine::Transform& blocks = controller->Board()->Object().GetTransform();
  const float down = blocks.Find("Blocks/BlockDown")->Position().z;
  const float up = blocks.Find("Blocks/BlockUp")->Position().z;
  hint[0]->GetTransform().SetPosition({-1.5f, 0.6f, down + 0.8f});
  hint[1]->GetTransform().SetPosition({0, 0.6f, up - 0.8f});
  hint[2]->GetTransform().SetPosition({1.5f, 0.6f, down + 0.8f});
  RunSeconds(1.0f);
  // The empty holder's hint is the first listed identifier; while its objects are lifted,
  // four picks fill slots 0 to 3, so the hint's objects go to slots 4, 5 and 6.
  TapBooster("BtnHint");
  for (int i = 1; i <= 4; ++i) Pick(Id(i));
  ASSERT_TRUE(StepUntil([&] { return controller->RevertDatas().size() == 7; }, 240));
  const std::map<int, std::string> older = controller->RevertDatas().back().HolderItems;
  ASSERT_EQ(older.size(), 2u) << "the group was collected";
  EXPECT_EQ(older.begin()->first, 4);
  EXPECT_EQ(older.rbegin()->first, 6) << "the middle object arrived last";
  WaitIdle();
  RunSeconds(0.5f);
  TapBooster("BtnUndo");
  RunSeconds(1.0f);
  WaitIdle();
  const auto& slots = controller->Holder()->ItemInHolders();
  ASSERT_EQ(slots.Occupied(), 6);
  for (int s = 0; s < 6; ++s) {
    SCOPED_TRACE(s);
    ASSERT_NE(slots.At(s), nullptr) << "a gap in the holder";
    EXPECT_EQ(slots.At(s)->ID, Id(s < 4 ? s + 1 : 0));
  }
  EXPECT_EQ(controller->Board()->ObjectCount(), 3u * 5 - 6);
  EXPECT_TRUE(Stranded(*controller).empty());
}

TEST_F(GameplayBoosterTest, AnEmptyStockOpensTheOfferWithPlayPaused) {
  Unlock();
  rig.profile->SetCountBooster(Game::ResourceID::Time, 0);
  offer.holdCallbacks = true;
  Load({Id(0)}, 300);
  TapBooster("BtnTime");
  EXPECT_EQ(offer.calls, (std::vector<std::string>{"ShowNotEnoughBooster(Time)"}));
  EXPECT_TRUE(controller->IsPause());
  offer.Finish();
  RunSeconds(0.3f);
  EXPECT_FALSE(controller->IsPause());
  EXPECT_EQ(events.session.TimeUsed, 0);
}

}  // namespace
}  // namespace gameplay_test

namespace gameplay_test {
namespace {

TEST_F(GameplayControllerTest, TheFirstThreeLevelsHighlightTheHintGroupAfterFiveIdleSeconds) {
  struct Row {
    const char* name;
    int index;
    bool hints;
  };
  for (const Row& row : {Row{"level 3", 3, true}, Row{"level 4", 4, false}}) {
    SCOPED_TRACE(row.name);
    level.Index = row.index;
    level.Board = Ids(3);
    level.Duration = 300;
    controller->LoadLevel(level, "home");
    RunSeconds(GameplayController::LoadDelay);
    // A touch on bare ground starts the idle count afresh.
    const Vector2 ground{540, 0.5f * (460 + 230) + 40};
    input.Down(ground);
    RunFrame();
    input.Up(ground);
    RunFrame();
    auto highlighted = [&] {
      size_t n = 0;
      for (GObject* o : controller->Board()->Objects()) n += o->IsHighlighted() ? 1 : 0;
      return n;
    };
    RunSeconds(Game::C::TimeConfig::SecondForHint - 0.2f);
    EXPECT_EQ(highlighted(), 0u);
    RunSeconds(0.4f);
    EXPECT_EQ(highlighted(), row.hints ? 3u : 0u);
    // The next touch takes it off.
    input.Down(ground);
    RunFrame();
    input.Up(ground);
    RunFrame();
    EXPECT_EQ(highlighted(), 0u);
  }
}

// The shipped tutorial level with the catalogue objects it names.
class GameplayTutorialTest : public GameplayControllerTest {
 protected:
  GameplayTutorialTest()
      : GameplayControllerTest([](std::string_view id) {
          return id == "[1]003" || id == "[1]025" || id == "[1]028";
        }) {}

  void SetUp() override {
    GameplayControllerTest::SetUp();
    auto text = engine::Resources::LoadText("Levels/level_1.json");
    ASSERT_TRUE(text) << text.ErrorMessage();
    auto parsed = Game::LevelData::FromJson(*text, "Levels/level_1.json");
    ASSERT_TRUE(parsed) << parsed.ErrorMessage();
    level = *parsed;
    ASSERT_TRUE(level.IsTutorial());
  }

  // Where the ring belongs over `obj`: its screen point through the gameplay camera, in the
  // user-interface camera's world.
  Vector3 RingPointOver(const Vector3& world) const {
    Vector3 screen = camera->WorldToScreenPoint(world);
    screen.z = 0;
    engine::Camera* ui = Velmoth::Common::UI::UIManager::Instance()->CameraUI();
    return ui ? ui->ScreenToWorldPoint(screen) : screen;
  }
  bool RingShown() const {
    engine::SceneObject* ring = controller->Effects()->HighlightSelect();
    return ring && ring->ActiveInHierarchy();
  }
  size_t CountOf(const std::string& call) const {
    return static_cast<size_t>(std::count(events.calls.begin(), events.calls.end(), call));
  }
  // Touches `obj` where it is visible and lifts the finger.
  void Touch(GObject* obj) {
    const std::optional<Vector2> p = VisiblePoint(obj);
    ASSERT_TRUE(p) << obj->ID << " is not visible";
    input.Down(*p);
    RunFrame();
    input.Up(*p);
    RunFrame();
  }
};

TEST_F(GameplayTutorialTest, TheTutorialLevelIsPlacedByTheScriptAndRunsNoCountdownOrHint) {
  controller->LoadLevel(level, "home");
  ASSERT_TRUE(StepUntil([&] { return controller->Board()->ObjectCount() > 0; }));
  const Game::TutorialStep* tutorial = controller->Tutorial();
  ASSERT_NE(tutorial, nullptr);
  const std::vector<GObject*> objects = controller->Board()->Objects();
  ASSERT_EQ(objects.size(), 9u);
  // Copy j of board entry i is object number j + 3 i, placed at the script's position.
  for (size_t n = 0; n < objects.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(objects[n]->ID, level.Board[n / Game::C::GameConfig::CountMatch]);
    const Vector3 at = objects[n]->GetTransform().LocalPosition();
    const Vector3 want = tutorial->Data().Positions[n];
    EXPECT_NEAR(at.x, want.x, 0.05f);
    EXPECT_NEAR(at.y, want.y, 0.05f);
    EXPECT_NEAR(at.z, want.z, 0.05f);
  }
  EXPECT_EQ(CountOf("TrackTutorialStart"), 1u);
  EXPECT_FALSE(controller->CountdownRunning());
  // Level 1 would otherwise highlight the hint group after the idle seconds.
  RunSeconds(Game::C::TimeConfig::SecondForHint + 1.0f);
  for (GObject* o : controller->Board()->Objects()) EXPECT_FALSE(o->IsHighlighted()) << o->ID;
  EXPECT_FALSE(controller->CountdownRunning());
  EXPECT_EQ(Shown<Game::UnlockItemUI>(Game::UnlockItemUI::Name), nullptr);
}

// The effect canvas draws above every screen: the ring (and any star or clock in flight)
// must not show over the pause menu, and comes back when play does.
TEST_F(GameplayTutorialTest, TheRingHidesWhileThePauseMenuCoversPlay) {
  controller->LoadLevel(level, "home");
  ASSERT_TRUE(StepUntil([&] { return controller->Board()->ObjectCount() > 0; }));
  RunSeconds(0.5f);
  Game::EffectManager* effects = controller->Effects();
  ASSERT_TRUE(effects->HighlightSelect()->ActiveInHierarchy()) << "the tutorial shows its ring";
  EXPECT_TRUE(effects->EffectCanvas()->Enabled());
  Tap("PlayUI", "TopBar/BtnPause");
  RunFrame();
  ASSERT_NE(Shown<Game::PauseUI>("PauseUI"), nullptr);
  EXPECT_FALSE(effects->EffectCanvas()->Enabled()) << "the ring would show over the menu";
  Tap("PauseUI", "Panel/BtnResume");
  RunSeconds(1.0f);
  EXPECT_EQ(Shown<Game::PauseUI>("PauseUI"), nullptr);
  EXPECT_TRUE(effects->EffectCanvas()->Enabled());
  EXPECT_TRUE(effects->HighlightSelect()->ActiveInHierarchy());
}

TEST_F(GameplayTutorialTest, FollowingTheStepsCompletesTheTutorialAndTheRestWinsTheLevel) {
  controller->LoadLevel(level, "home");
  ASSERT_TRUE(StepUntil([&] { return RingShown(); }));
  ASSERT_NE(controller->Tutorial(), nullptr);
  const std::vector<GObject*> steps = controller->Tutorial()->TutorialObjects();
  // The ring goes where the step's object is when the step begins.
  auto expectRingOver = [&](const Vector3& world) {
    const Vector3 ring = controller->Effects()->HighlightSelect()->GetTransform().Position();
    const Vector3 want = RingPointOver(world);
    EXPECT_NEAR(ring.x, want.x, 0.01f);
    EXPECT_NEAR(ring.y, want.y, 0.01f);
  };
  ASSERT_FALSE(steps.empty());
  // The first step begins the frame after the objects are placed by the script.
  const Game::TutorialData& script = controller->Tutorial()->Data();
  const int first = *std::min_element(script.Steps.begin(), script.Steps.end());
  expectRingOver(controller->Object().GetTransform().TransformPoint(
      script.Positions[static_cast<size_t>(first)]));
  RunSeconds(GameplayController::ResumeDelay + 1.0f);
  EXPECT_TRUE(RingShown());
  const int stepCount = controller->Tutorial()->StepCount();
  ASSERT_EQ(static_cast<int>(steps.size()), stepCount);

  // A touch on another object than the step's does nothing.
  GObject* wrong = steps[1];
  Touch(wrong);
  RunFrames(5);
  EXPECT_TRUE(controller->Board()->Contains(wrong));
  EXPECT_TRUE(controller->Holder()->IsEmpty());
  EXPECT_EQ(controller->PicksUnderWay(), 0);
  EXPECT_EQ(controller->Tutorial()->Step(), 0);

  for (int k = 0; k < stepCount; ++k) {
    SCOPED_TRACE(k);
    GObject* obj = steps[static_cast<size_t>(k)];
    ASSERT_TRUE(StepUntil([&] { return RingShown(); }));
    if (k > 0) expectRingOver(obj->GetTransform().Position());
    Touch(obj);
    EXPECT_FALSE(controller->Board()->Contains(obj));
    WaitIdle();
    RunFrames(2);
  }
  EXPECT_EQ(controller->Tutorial(), nullptr);
  EXPECT_FALSE(RingShown());
  EXPECT_EQ(CountOf("TrackTutorialStart"), 1u);
  EXPECT_EQ(CountOf("TrackTutorialComplete"), 1u);
  for (int k = 0; k < stepCount; ++k)
    EXPECT_EQ(CountOf(fmt::format("TrackTutorialStep({})", k)), 1u);
  EXPECT_TRUE(completed.empty());

  // Every pick is free now: the rest of the board wins the level.
  while (controller->Board()->ObjectCount() > 0) {
    GObject* next = nullptr;
    for (GObject* o : controller->Board()->Objects())
      if (VisiblePoint(o)) next = o;
    ASSERT_NE(next, nullptr);
    Touch(next);
    ASSERT_FALSE(controller->Board()->Contains(next));
    WaitIdle();
  }
  EXPECT_FALSE(RingShown());
  ASSERT_TRUE(StepUntil([&] { return !completed.empty(); }, 300));
  EXPECT_EQ(completed.front().Index, 1);
  EXPECT_EQ(CountOf("TrackTutorialComplete"), 1u);
}

}  // namespace
}  // namespace gameplay_test

namespace gameplay_test {
namespace {

using Place = GameplayController::Place;

// Whole attempts with boosters and revives, checked object by object: where every object of
// the attempt is, and that thrown ones land where a player can touch them.
class GameplayAttemptTest : public GameplayBoosterTest {
 protected:
  void SetUp() override {
    GameplayBoosterTest::SetUp();
    Unlock();
    rig.profile->SetCoin(10000);
  }

  Vector3 WallAt(const char* name) const {
    engine::Transform* t = controller->Board()->GetTransform().Find(std::string("Blocks/") + name);
    EXPECT_NE(t, nullptr) << name;
    return t ? t->Position() : Vector3(0);
  }
  // Resting between the inner faces of the four walls, below their tops.
  void ExpectInsideWalls(GObject* obj) const {
    const Vector3 p = obj->GetTransform().Position();
    EXPECT_GT(p.x, WallAt("BlockLeft").x) << obj->ID;
    EXPECT_LT(p.x, WallAt("BlockRight").x) << obj->ID;
    EXPECT_GT(p.z, WallAt("BlockDown").z) << obj->ID;
    EXPECT_LT(p.z, WallAt("BlockUp").z) << obj->ID;
    EXPECT_LT(p.y, 1.5f) << obj->ID << " not resting";
  }
  // A thrown object, at rest: inside the walls, listed once, and the object a touch at its
  // screen point picks.
  void ExpectLandedInPlay(GObject* obj) {
    SCOPED_TRACE(obj->ID);
    ExpectInsideWalls(obj);
    EXPECT_EQ(controller->PlaceOf(obj), Place::Board);
    EXPECT_TRUE(VisiblePoint(obj).has_value()) << "no touch picks it";
  }

  // Every live object under the controller is in one place of the attempt: none is left off
  // the board, the holder, a throw and a collection while still in the scene.
  void ExpectEveryObjectPlaced() const {
    for (GObject* o : controller->Object().GetComponentsInChildren<GObject>()) {
      if (!o->Object().ActiveInHierarchy()) continue;
      EXPECT_NE(controller->PlaceOf(o), Place::Elsewhere) << o->ID << " is stranded";
    }
    std::set<GObject*> listed;
    for (GObject* o : controller->Board()->Objects()) {
      EXPECT_TRUE(o->Object().ActiveInHierarchy()) << o->ID << " is listed and pooled";
      EXPECT_TRUE(listed.insert(o).second) << o->ID << " listed twice";
    }
  }
  // Objects of `id` in play: listed, held, or thrown and about to be listed.
  size_t InPlay(const std::string& id) const {
    size_t n = 0;
    for (GObject* o : controller->Board()->Objects()) n += o->ID == id;
    for (GObject* o : controller->Holder()->GetHolderObjects()) n += o->ID == id;
    for (GObject* o : controller->ThrownObjects()) n += o->ID == id;
    return n;
  }
  std::string HolderIds() const {
    std::string out;
    for (GObject* o : controller->Holder()->GetHolderObjects())
      out += (out.empty() ? "" : " ") + o->ID;
    return out;
  }
  // Lets thrown objects land and be listed, and the pile come to rest.
  void Settle(float seconds = 4.0f) {
    RunSeconds(seconds);
    StepUntil(
        [&] {
          for (GObject* o : controller->Board()->Objects())
            if (!o->Body()->IsSleeping()) return false;
          return true;
        },
        300);
  }
  // Picks the rest of the board, group by group, as a player would: the level is won.
  void PlayToTheEnd() {
    for (int guard = 0; guard < 60 && controller->Board()->ObjectCount() > 0; ++guard) {
      std::vector<GObject*> held = controller->Holder()->GetHolderObjects();
      const std::string id =
          held.empty() ? controller->Board()->Objects().front()->ID : held.front()->ID;
      if (!Pick(id)) return;
      WaitIdle();
      RunFrames(2);
    }
  }
  void Revive() {
    LoseByFullHolder();
    ASSERT_TRUE(controller->IsOver());
    OpenOffer(TypeLose::FullHolder);
    Tap("GameOverUI", "Offer/BtnContinue");
  }
};

// A level's objects pouring onto the board over the first frames of an attempt.
class GameplayDropTest : public GameplayAttemptTest {
 protected:
  struct Dropped {
    GObject* Object;
    std::string Id;
    Vector3 At;  // where it was when it came onto the board
    int Frame;   // frames after the load step's
  };

  // Loads a level of `ids` with `settings` from `seed` and runs frames until nothing is
  // left to drop, noting every object in the order it was listed, where it came, and when.
  std::vector<Dropped> LoadAndWatch(std::vector<std::string> ids,
                                    GameplayController::DropSettings settings, int seed = 3,
                                    int duration = 300) {
    controller->SetDropSettings(settings);
    engine::Random::Seed(seed);
    events.calls.clear();
    level.Index = 7;
    level.Board = std::move(ids);
    level.Duration = duration;
    controller->LoadLevel(level, "home");
    EXPECT_TRUE(StepUntil([&] { return !events.calls.empty(); }, 60)) << "no load step";
    std::vector<Dropped> out;
    std::set<GObject*> seen;
    for (int frame = 0; frame < 200; ++frame) {
      for (GObject* o : controller->Board()->Objects())
        if (seen.insert(o).second) out.push_back({o, o->ID, o->GetTransform().Position(), frame});
      if (controller->PendingDrops() == 0) break;
      RunFrame();
    }
    return out;
  }
};

// However many come a frame: every object of the level exactly once, listed in the level's
// order (three copies of each entry), at most that many a frame from the load step's frame
// on, each at the point the same seed gives when all come at once.
TEST_F(GameplayDropTest, EveryObjectComesOnceInOrderAFewAFrameWhereTheSeedPutsIt) {
  const std::vector<std::string> ids = Ids(10);
  const std::vector<Dropped> all = LoadAndWatch(ids, {0, 1.2f});
  ASSERT_EQ(all.size(), 30u);
  for (const Dropped& d : all) EXPECT_EQ(d.Frame, 0) << "all at once";
  struct Row {
    const char* name;
    int perFrame;
  };
  const Row rows[] = {{"four a frame", 4}, {"one a frame", 1}, {"more a frame than there are", 50}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Dropped> got = LoadAndWatch(ids, {row.perFrame, 1.2f});
    ASSERT_EQ(got.size(), all.size());
    std::set<GObject*> distinct;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_TRUE(distinct.insert(got[k].Object).second) << "listed twice";
      EXPECT_EQ(got[k].Id, ids[k / 3]) << "object " << k;
      EXPECT_EQ(got[k].Frame, static_cast<int>(k) / row.perFrame) << "object " << k;
      EXPECT_LT(glm::length(got[k].At - all[k].At), 1e-4f) << "object " << k << " elsewhere";
    }
    EXPECT_EQ(controller->Board()->ObjectCount(), 30u);
  }
}

// With as many of the board's objects still moving as the settings allow, the next batch
// waits until fewer are, or until it has waited its longest: here the third batch finds the
// twenty objects of the first two still falling.
TEST_F(GameplayDropTest, TheNextBatchWaitsWhileTooManyAreStillMoving) {
  struct Row {
    const char* name;
    GameplayController::DropSettings settings;
    std::vector<int> frames;  // of the three batches of ten
  };
  const Row rows[] = {
      {"no limit", {10, 1.2f, 0, 6}, {0, 1, 2}},
      {"the limit reached: waits its longest", {10, 1.2f, 15, 6}, {0, 1, 7}},
      {"a limit above the level", {10, 1.2f, 100, 6}, {0, 1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Dropped> got = LoadAndWatch(Ids(10), row.settings);
    ASSERT_EQ(got.size(), 30u);
    for (size_t k = 0; k < got.size(); ++k)
      EXPECT_EQ(got[k].Frame, row.frames[k / 10]) << "object " << k;
  }
}

// No two drop points start inside each other: any two closer across than the spacing are
// that far apart in height, while across they lie where the level's random draw put them,
// within 3 units of the board's centre.
TEST_F(GameplayDropTest, DropPointsLeaveRoomForEveryObject) {
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(Id(i % 12));
  const float spacing = GameplayController::DropSettings{}.Spacing;
  const std::vector<Dropped> got = LoadAndWatch(ids, {}, 11);
  ASSERT_EQ(got.size(), 120u);
  const Vector3 centre = controller->Board()->CenterBoard;
  int lifted = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_LE(std::fabs(got[i].At.x - centre.x), 3.0f + 1e-4f);
    EXPECT_LE(std::fabs(got[i].At.z - centre.z), 3.0f + 1e-4f);
    EXPECT_GE(got[i].At.y, 1.0f - 1e-4f);
    lifted += got[i].At.y > 5.0f;
    for (size_t j = 0; j < i; ++j) {
      const Vector3 d = got[i].At - got[j].At;
      if (d.x * d.x + d.z * d.z >= spacing * spacing) continue;
      EXPECT_GE(std::fabs(d.y), spacing - 1e-3f) << "objects " << j << " and " << i;
    }
  }
  EXPECT_GT(lifted, 0) << "120 objects crowd the drop's 6 x 4 x 6 units";
}

// The level's objects, all come, fall into the box and come to rest there, where a touch
// picks what lies on top.
TEST_F(GameplayDropTest, ADroppedLevelComesToRestInsideTheWalls) {
  std::vector<std::string> ids;
  for (int i = 0; i < 50; ++i) ids.push_back(Id(i % 12));
  ASSERT_EQ(LoadAndWatch(ids, {}, 5).size(), 150u);
  Settle(6.0f);
  int asleep = 0;
  for (GObject* o : controller->Board()->Objects()) {
    SCOPED_TRACE(o->ID);
    const Vector3 p = o->GetTransform().Position();
    EXPECT_GT(p.x, WallAt("BlockLeft").x);
    EXPECT_LT(p.x, WallAt("BlockRight").x);
    EXPECT_GT(p.z, WallAt("BlockDown").z);
    EXPECT_LT(p.z, WallAt("BlockUp").z);
    EXPECT_GT(p.y, 0.0f) << "fell through the ground";
    EXPECT_LT(p.y, 5.0f) << "not lying on the pile";
    asleep += o->Body()->IsSleeping();
  }
  EXPECT_EQ(asleep, 150) << "the pile has not come to rest";
  EXPECT_NE(Visible(Id(0)), nullptr);
  ExpectEveryObjectPlaced();
}

// Play goes on while the objects come: a touch picks one that has come, the rest come on
// and none of them twice; and a load while they come takes back what came and drops no more
// of the old level.
TEST_F(GameplayDropTest, TouchesAndLoadsWhileTheObjectsCome) {
  const std::vector<std::string> ids = Ids(10);
  controller->SetDropSettings({2, 1.2f});
  level.Index = 7;
  level.Board = ids;
  level.Duration = 300;
  controller->LoadLevel(level, "home");
  ASSERT_TRUE(StepUntil([&] { return controller->Board()->ObjectCount() > 0; }, 60));
  RunFrames(2);
  ASSERT_GT(controller->PendingDrops(), 0u);
  // Tapped while they come, an object that has come goes to the holder.
  GObject* first = nullptr;
  std::optional<Vector2> at;
  for (GObject* o : controller->Board()->Objects())
    if (!first && (at = VisiblePoint(o))) first = o;
  ASSERT_NE(first, nullptr) << "nothing that has come can be touched";
  input.Down(*at);
  RunFrame();
  input.Up(*at);
  RunFrame();
  EXPECT_EQ(controller->PlaceOf(first), Place::FlyingToHolder);
  ASSERT_GT(controller->PendingDrops(), 0u) << "the tap must come during the drop";
  ASSERT_TRUE(StepUntil([&] { return controller->PendingDrops() == 0; }, 60));
  WaitIdle();
  EXPECT_EQ(controller->Board()->ObjectCount(), 29u);
  EXPECT_FALSE(controller->Board()->Contains(first));
  EXPECT_EQ(controller->PlaceOf(first), Place::Holder);
  ExpectEveryObjectPlaced();

  // A new level while the old one's objects come: only the new one's come.
  controller->LoadLevel(level, "restart");
  ASSERT_TRUE(StepUntil([&] { return controller->Board()->ObjectCount() > 0; }, 60));
  ASSERT_GT(controller->PendingDrops(), 0u);
  Game::LevelData other = level;
  other.Board = {Id(11)};
  controller->LoadLevel(other, "restart");
  EXPECT_EQ(controller->PendingDrops(), 0u) << "the old level's drop goes on";
  EXPECT_EQ(controller->Board()->ObjectCount(), 0u);
  RunFrames(2);
  EXPECT_EQ(controller->Board()->ObjectCount(), 0u) << "an old object came after the load";
  ASSERT_TRUE(StepUntil([&] { return controller->Board()->ObjectCount() > 0; }, 60));
  RunFrames(3);
  EXPECT_EQ(controller->Board()->ObjectCount(), 3u);
  for (GObject* o : controller->Board()->Objects()) EXPECT_EQ(o->ID, Id(11));
  ExpectEveryObjectPlaced();
}

// An attempt lost while its objects still come (a one-second countdown, a drop of a
// second and a half) stops the attempt's routines but not the drop: the rest come.
TEST_F(GameplayDropTest, ALossWhileTheObjectsComeLetsTheRestCome) {
  controller->SetDropSettings({1, 1.2f});
  level.Index = 7;
  level.Board.clear();
  for (int i = 0; i < 30; ++i) level.Board.push_back(Id(i % 12));
  level.Duration = 1;
  controller->LoadLevel(level, "home");
  ASSERT_TRUE(StepUntil([&] { return controller->IsOver(); }, 120));
  EXPECT_GT(controller->PendingDrops(), 0u) << "lost only after the drop";
  ASSERT_TRUE(StepUntil([&] { return controller->PendingDrops() == 0; }, 60));
  EXPECT_EQ(controller->Board()->ObjectCount(), 90u);
  ExpectEveryObjectPlaced();
}

TEST_F(GameplayAttemptTest, EveryThrownObjectComesToRestInsideTheWallsWhereATouchPicksIt) {
  struct Row {
    const char* name;
    int picks;  // of the first identifier before the undo; 0: a full holder revived
  };
  const Row rows[] = {{"full-holder revive, seven of seven", 0},
                      {"undo of a pick that collected nothing", 1},
                      {"undo of a completing pick", 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load(Ids(8), 300);
    std::vector<GObject*> thrown;
    if (row.picks == 0) {
      Revive();
      thrown = controller->ThrownObjects();
      EXPECT_EQ(thrown.size(), 7u);
    } else {
      for (int j = 0; j < row.picks; ++j) Pick(Id(0));
      WaitIdle();
      TapBooster("BtnUndo");
      thrown = controller->ThrownObjects();
      EXPECT_EQ(thrown.size(), 1u);
    }
    Settle();
    EXPECT_TRUE(controller->ThrownObjects().empty());
    for (GObject* o : thrown) ExpectLandedInPlay(o);
    ExpectEveryObjectPlaced();
    EXPECT_EQ(controller->Board()->ObjectCount() + controller->Holder()->GetHolderObjects().size(),
              24u);
  }
}

TEST_F(GameplayAttemptTest, AThrownObjectCannotBeTouchedUntilItIsListed) {
  Load(Ids(8), 300);
  Revive();
  std::vector<GObject*> thrown = controller->ThrownObjects();
  ASSERT_EQ(thrown.size(), 7u);
  RunSeconds(GameplayController::ResumeDelay + 0.05f);
  ASSERT_FALSE(controller->IsOver());
  for (GObject* o : thrown) {
    EXPECT_EQ(controller->PlaceOf(o), Place::Thrown);
    const Vector2 p(camera->WorldToScreenPoint(o->GetTransform().Position()));
    EXPECT_NE(controller->Player()->ObjectUnder(p), o) << o->ID;
    controller->SelectObject3D(o);
  }
  RunFrames(2);
  EXPECT_TRUE(controller->Holder()->IsEmpty()) << "an unlisted object was picked";
  RunSeconds(Game::GHolder::ThrowSeconds);
  for (GObject* o : thrown) EXPECT_EQ(controller->PlaceOf(o), Place::Board);
}

// The hint's objects are picked when their lift ends, each only if it is still listed, the
// holder has room and the attempt goes on.
TEST_F(GameplayAttemptTest, TheHintPicksAfterItsLiftOnlyWhatIsStillInPlay) {
  struct Row {
    const char* name;
    bool playerPicks;  // the player picks the lifted objects; else the time runs out
  };
  for (const Row& row : {Row{"picked by the player during the lift", true},
                         Row{"the time runs out during the lift", false}}) {
    SCOPED_TRACE(row.name);
    Unlock();
    Load(Ids(2), 300);
    const std::string id = controller->Board()->Objects().front()->ID;
    TapBooster("BtnHint");
    ASSERT_EQ(Stock(Game::ResourceID::Hint), 1);
    if (row.playerPicks) {
      for (int j = 0; j < 3; ++j) Pick(id);
    } else {
      controller->AddTime(0.05f - controller->CurrentTimer());
    }
    RunSeconds(Game::EffectManager::HintLiftSeconds);
    WaitIdle();
    RunSeconds(1.0f);
    EXPECT_TRUE(controller->Holder()->IsEmpty()) << HolderIds();
    EXPECT_EQ(InPlay(id), row.playerPicks ? 0u : 3u);
    EXPECT_EQ(factory.Pools().StoredCount(id), row.playerPicks ? 3u : 0u);
    ExpectEveryObjectPlaced();
    if (row.playerPicks) {
      Game::UIBtnBooster* hint = nullptr;
      for (Game::UIBtnBooster* b : controller->Screen()->Boosters())
        if (b->Type == Game::ResourceID::Hint) hint = b;
      ASSERT_NE(hint, nullptr);
      EXPECT_TRUE(hint->CanTouch()) << "the Hint button stays off";
    }
  }
}

// After a full-holder revive the records name objects the revive threw onto the board, and
// a collection made before it.
TEST_F(GameplayAttemptTest, AnUndoAfterAFullHolderReviveSpendsNothing) {
  Load(Ids(9), 300);
  for (int j = 0; j < 3; ++j) Pick(Id(8));
  WaitIdle();
  RunFrames(2);
  Revive();
  EXPECT_TRUE(controller->RevertDatas().empty());
  Settle(1.0f);
  ASSERT_FALSE(controller->IsOver());
  TapBooster("BtnUndo");
  RunSeconds(1.0f);
  EXPECT_EQ(Stock(Game::ResourceID::Undo), 2);
  EXPECT_EQ(events.session.UndoUsed, 0);
  EXPECT_EQ(controller->Board()->ObjectCount(), 24u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(InPlay(Id(i)), 3u) << Id(i);
  EXPECT_EQ(InPlay(Id(8)), 0u);
  ExpectEveryObjectPlaced();
}

// The second undo's record names an object the first undo's restore replaced with new ones;
// whatever it does, every identifier keeps three objects in play and the level can be won.
TEST_F(GameplayAttemptTest, TwoUndosAfterACompletingPickLeaveTheLevelWinnable) {
  Load(Ids(2), 300);
  for (int j = 0; j < 3; ++j) Pick(Id(0));
  WaitIdle();
  RunFrames(2);
  TapBooster("BtnUndo");
  EXPECT_EQ(Stock(Game::ResourceID::Undo), 1);
  Settle(1.0f);
  const std::vector<GObject*> held = controller->Holder()->GetHolderObjects();
  TapBooster("BtnUndo");
  Settle(1.0f);
  const bool acted = controller->Holder()->GetHolderObjects() != held;
  EXPECT_EQ(Stock(Game::ResourceID::Undo), acted ? 0 : 1) << "spent without taking anything back";
  EXPECT_EQ(InPlay(Id(0)), 3u);
  EXPECT_EQ(InPlay(Id(1)), 3u);
  ExpectEveryObjectPlaced();
  PlayToTheEnd();
  // The bonus stars of 300 s take their time.
  ASSERT_TRUE(StepUntil([&] { return !completed.empty(); }, 60 * 12));
}

// A group whose member is still moving into its slot when the group's last member arrives
// (as after a shift) is complete only once that member settles: collected then, with no
// arrival, or by the next arrival if a pick is still on its way; either way for the pick that
// completed it.
TEST_F(GameplayAttemptTest, AGroupCompletedWhenAMovedObjectSettlesIsCollectedThen) {
  struct Row {
    const char* name;
    int others;         // objects of other identifiers held before the group
    bool pickOnItsWay;  // another pick flies while the moved member settles
  };
  const Row rows[] = {{"holder with room", 0, false},
                      {"the last member fills the holder", 4, false},
                      {"a later pick arrives after it settles", 0, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load(Ids(row.others + 2), 300);
    const std::string b = Id(row.others + 1);
    for (int i = 0; i < row.others; ++i) {
      Pick(Id(i));
      WaitIdle();
    }
    Pick(b);
    WaitIdle();
    Pick(b);
    WaitIdle();
    GObject* first = controller->Holder()->ItemInHolders().At(row.others);
    ASSERT_EQ(first->ID, b);
    // The first is sent up and back into its slot: it settles only after the last member
    // (picked now, 8 or so units from its slot) has arrived.
    const Vector3 slot = first->TargetPosition();
    first->GetTransform().SetPosition(slot + Vector3(0, 16, 0));
    first->PrepareAddToHolder(slot);
    GObject* later = nullptr;
    if (row.pickOnItsWay) {
      for (GObject* o : controller->Board()->Objects())
        if (o->ID != b && VisiblePoint(o)) later = o;
      ASSERT_NE(later, nullptr);
      const Vector2 p = *VisiblePoint(later);
      input.Down(p);
      RunFrame();
      input.Up(p);
      RunFrame();
      ASSERT_EQ(controller->PlaceOf(later), Place::FlyingToHolder);
      // Set back on its way: still flying when the first has settled.
      later->GetTransform().SetPosition(later->TargetPosition() + Vector3(0, 24, 0));
    }
    GObject* last = Pick(b);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(StepUntil([&] { return !first->IsAnimation; }));
    ASSERT_EQ(controller->PlaceOf(last), Place::Holder);
    ASSERT_EQ(controller->PicksUnderWay(), row.pickOnItsWay ? 1 : 0);
    EXPECT_FALSE(controller->IsOver()) << "lost with a group about to complete";
    WaitIdle();
    RunSeconds(1.0f);
    WaitIdle();
    EXPECT_FALSE(controller->IsOver());
    EXPECT_EQ(Shown<Game::GameOverUI>("GameOverUI"), nullptr);
    const size_t held = static_cast<size_t>(row.others) + (later ? 1 : 0);
    EXPECT_EQ(controller->Holder()->GetHolderObjects().size(), held);
    EXPECT_EQ(InPlay(b), 0u);
    // The record of the pick that completed the group describes that group; a later pick's
    // record describes a pick that collected nothing.
    const std::vector<Game::RevertData>& records = controller->RevertDatas();
    ASSERT_GE(records.size(), later ? 2u : 1u);
    const Game::RevertData& record = records[records.size() - (later ? 2 : 1)];
    EXPECT_TRUE(record.SelectItem.Names(last));
    EXPECT_GE(record.Stars, 1);
    EXPECT_EQ(record.HolderItems.size(), 2u);
    for (const auto& [slotIndex, id] : record.HolderItems) EXPECT_EQ(id, b) << slotIndex;
    if (later) {
      EXPECT_TRUE(records.back().SelectItem.Names(later));
      EXPECT_EQ(records.back().Stars, 0);
      EXPECT_TRUE(records.back().HolderItems.empty());
    }
    RunSeconds(Game::EffectManager::StarFlightSeconds);
    EXPECT_EQ(controller->Stars(), record.Stars);
    // The undos bring the whole group back: every identifier keeps three objects in play.
    TapBooster("BtnUndo");
    Settle(1.0f);
    if (later) {
      TapBooster("BtnUndo");
      Settle(1.0f);
    }
    EXPECT_EQ(controller->Stars(), 0);
    EXPECT_EQ(controller->Holder()->GetHolderObjects().size(), static_cast<size_t>(row.others + 2));
    for (int i = 0; i < row.others + 2; ++i) EXPECT_EQ(InPlay(Id(i)), 3u) << Id(i);
    ExpectEveryObjectPlaced();
    rig.profile->SetCountBooster(Game::ResourceID::Undo, 2);
  }
}

// A level load while the revive's throw is still in the air takes every thrown object back.
TEST_F(GameplayAttemptTest, ALoadDuringTheReviveThrowTakesTheThrownObjectsBack) {
  for (float after : {0.1f, 0.4f}) {
    SCOPED_TRACE(after);
    Load(Ids(8), 300);
    Revive();
    const std::vector<GObject*> thrown = controller->ThrownObjects();
    ASSERT_EQ(thrown.size(), 7u);
    RunSeconds(after);
    controller->LoadLevel(controller->BackupLevelData(), "restart");
    RunSeconds(GameplayController::LoadDelay + 1.0f);
    EXPECT_TRUE(controller->ThrownObjects().empty());
    EXPECT_EQ(controller->Board()->ObjectCount(), 24u);
    EXPECT_TRUE(controller->Holder()->IsEmpty());
    size_t live = 0;
    for (GObject* o : controller->Object().GetComponentsInChildren<GObject>())
      live += o->Object().ActiveInHierarchy();
    EXPECT_EQ(live, 24u);
    ExpectEveryObjectPlaced();
  }
}

// A restart while a group shrinks away: its members go back to the factory with the rest,
// not 0.45 s later, in the first frames of the next attempt.
TEST_F(GameplayAttemptTest, ALoadDuringACollectionTakesTheCollectedGroupBack) {
  Load(Ids(4), 300);
  for (int j = 0; j < 3; ++j) Pick(Id(0));
  ASSERT_TRUE(StepUntil([&] { return !controller->CollectingObjects().empty(); }));
  controller->LoadLevel(controller->BackupLevelData(), "restart");
  RunFrame();
  EXPECT_TRUE(controller->CollectingObjects().empty());
  for (GObject* o : controller->Object().GetComponentsInChildren<GObject>())
    EXPECT_FALSE(o->Object().ActiveInHierarchy()) << o->ID << " is still out of the factory";
  RunSeconds(GameplayController::LoadDelay + 1.0f);
  EXPECT_EQ(controller->Board()->ObjectCount(), 12u);
  ExpectEveryObjectPlaced();
}

TEST_F(GameplayAttemptTest, ARestartAfterUndosAndRevivesLoadsTheLevelAsFirstLoaded) {
  Load(Ids(8), 300);
  const Game::LevelData first = level;
  for (int j = 0; j < 3; ++j) Pick(Id(0));
  Pick(Id(1));
  WaitIdle();
  RunFrames(2);
  TapBooster("BtnUndo");
  Settle(1.0f);
  TapBooster("BtnUndo");
  Settle(1.0f);
  ASSERT_EQ(HolderIds(), Id(0) + " " + Id(0));
  for (int i = 1; i < 6; ++i) {
    Pick(Id(i));
    WaitIdle();
  }
  RunFrames(2);
  ASSERT_TRUE(controller->IsOver());
  OpenOffer(TypeLose::FullHolder);
  Tap("GameOverUI", "Offer/BtnContinue");
  Settle(1.0f);
  ASSERT_FALSE(controller->IsOver());
  Tap("PlayUI", "TopBar/BtnPause");
  RunSeconds(0.5f);
  Tap("PauseUI", "Panel/BtnRestart");
  RunSeconds(0.5f);
  Tap("QuitUI", "Panel/BtnYes");
  RunSeconds(GameplayController::LoadDelay + 1.0f);
  EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "TrackGameStart(1, restart)"), 1);
  EXPECT_EQ(controller->CurrentLevelData(), first);
  EXPECT_EQ(controller->Board()->ObjectCount(), 24u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(InPlay(Id(i)), 3u) << Id(i);
  EXPECT_TRUE(controller->Holder()->IsEmpty());
  EXPECT_TRUE(controller->ThrownObjects().empty());
  EXPECT_FALSE(controller->IsOver());
  EXPECT_EQ(controller->Stars(), 0);
  EXPECT_TRUE(controller->RevertDatas().empty());
  EXPECT_NEAR(controller->CurrentTimer(), 299.0f, 0.6f);
  ExpectEveryObjectPlaced();
}

// Holder A A B, board A B B C C C: the Hint picks the one A, which completes the group.
TEST_F(GameplayAttemptTest, HintWithTheHolderAABPicksTheOneA) {
  const std::string a = Id(0), b = Id(1), c = Id(2);
  Load({a, b, c}, 300);
  Pick(a);
  Pick(a);
  Pick(b);
  WaitIdle();
  RunFrames(2);
  ASSERT_EQ(HolderIds(), a + " " + a + " " + b);
  TapBooster("BtnHint");
  EXPECT_EQ(Stock(Game::ResourceID::Hint), 1);
  RunSeconds(Game::EffectManager::HintLiftSeconds);
  WaitIdle();
  RunSeconds(Game::EffectManager::StarFlightSeconds);
  EXPECT_EQ(HolderIds(), b);
  EXPECT_EQ(InPlay(a), 0u);
  EXPECT_EQ(controller->Board()->ObjectCount(), 5u);
  EXPECT_GE(controller->Stars(), 1);
  EXPECT_EQ(events.session.HintUsed, 1);
}

// Holder X Y A A Z and a third A: the group in slots 2 to 4 goes and Z moves to slot 2. The
// undo puts two A back into slots 2 and 3, Z back into slot 4, throws the third A from slot 4
// onto the board and takes that collection's stars.
TEST_F(GameplayAttemptTest, UndoOfAGroupCollectedFromSlotsTwoToFour) {
  const std::string a = Id(0), x = Id(1), y = Id(2), z = Id(3);
  Load({a, x, y, z}, 300);
  for (const std::string& id : {x, y, a, a, z}) {
    Pick(id);
    WaitIdle();
  }
  Pick(a);
  WaitIdle();
  RunFrames(2);
  ASSERT_EQ(HolderIds(), x + " " + y + " " + z);
  ASSERT_EQ(controller->RevertDatas().back().HolderItems,
            (std::map<int, std::string>{{2, a}, {3, a}}));
  RunSeconds(Game::EffectManager::StarFlightSeconds);
  const int stars = controller->Stars();
  ASSERT_GE(stars, 1);
  TapBooster("BtnUndo");
  EXPECT_EQ(HolderIds(), x + " " + y + " " + a + " " + a + " " + z);
  EXPECT_EQ(controller->Holder()->ItemInHolders().At(4)->ID, z);
  const std::vector<GObject*> thrown = controller->ThrownObjects();
  ASSERT_EQ(thrown.size(), 1u);
  EXPECT_EQ(thrown[0]->ID, a);
  EXPECT_NEAR(thrown[0]->GetTransform().Position().x, controller->Holder()->GetSlotPosition(4).x,
              0.01f);
  EXPECT_EQ(controller->Stars(), 0);
  Settle();
  ExpectLandedInPlay(thrown[0]);
  EXPECT_EQ(InPlay(a), 3u);
  ExpectEveryObjectPlaced();
}

TEST_F(GameplayAttemptTest, TwoUndosTakeBackTheTwoLatestPicksInReverseOrder) {
  Load(Ids(2), 300);
  GObject* first = Pick(Id(0));
  WaitIdle();
  GObject* second = Pick(Id(1));
  WaitIdle();
  RunFrames(2);
  TapBooster("BtnUndo");
  EXPECT_EQ(controller->ThrownObjects(), std::vector<GObject*>{second});
  EXPECT_EQ(HolderIds(), Id(0));
  TapBooster("BtnUndo");
  EXPECT_EQ(controller->ThrownObjects(), (std::vector<GObject*>{second, first}));
  EXPECT_TRUE(controller->Holder()->IsEmpty());
  Settle();
  EXPECT_EQ(controller->Board()->ObjectCount(), 6u);
  ExpectLandedInPlay(first);
  ExpectLandedInPlay(second);
  EXPECT_TRUE(controller->RevertDatas().empty());
  EXPECT_EQ(events.session.UndoUsed, 2);
  EXPECT_EQ(Stock(Game::ResourceID::Undo), 0);
}

// Used with 3 s left the clock lands 1.9 s later and the countdown shows about 61 s; used with
// 1 s left it comes too late: the level is lost first and a revive starts from 60 s.
TEST_F(GameplayAttemptTest, TimeUsedJustBeforeTheEnd) {
  struct Row {
    const char* name;
    float left;
    bool lost;
  };
  for (const Row& row : {Row{"3 s left", 3.0f, false}, Row{"1 s left", 1.0f, true}}) {
    SCOPED_TRACE(row.name);
    Unlock();
    Load({Id(0)}, 100);
    controller->AddTime(row.left - controller->CurrentTimer());
    TapBooster("BtnTime");
    RunSeconds(Game::EffectManager::BonusTimeFlightSeconds + 0.1f);
    EXPECT_EQ(controller->IsOver(), row.lost);
    if (!row.lost) {
      EXPECT_NEAR(controller->CurrentTimer(), 61.0f, 0.3f);
      EXPECT_EQ(CountdownText(), "01:01");
      continue;
    }
    EXPECT_EQ(controller->CurrentTimer(), 0.0f);
    ASSERT_NE(Shown<Game::GameOverUI>("GameOverUI"), nullptr);
    OpenOffer(TypeLose::TimerUp);
    Tap("GameOverUI", "Offer/BtnContinue");
    RunSeconds(0.7f);
    EXPECT_FALSE(controller->IsOver());
    EXPECT_NEAR(controller->CurrentTimer(), Game::C::GameConfig::BonusTime, 0.5f);
  }
}
}  // namespace
}  // namespace gameplay_test
