#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/autoplay/Autoplayer.h"
#include "src/autoplay/BoardObserver.h"
#include "src/autoplay/LevelReport.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/screens/GameOverUI.h"
#include "tests/src/flow/LevelPlayFixture.h"

namespace {

using Game::Autoplayer;
using Game::BoardObserver;

class AutoplayerTest : public flow_test::LevelPlayFixture {
 protected:
  // A bot over the fixture's flow; `coins` and `boosters` are the profile's stock.
  std::unique_ptr<Autoplayer> MakeBot(int coins, int boosters, Autoplayer::Settings s = {}) {
    flow->Profile()->SetCoin(coins);
    for (auto type : {Game::ResourceID::Hint, Game::ResourceID::Time, Game::ResourceID::Undo})
      flow->Profile()->SetCountBooster(type, boosters);
    auto bot = std::make_unique<Autoplayer>(
        world, [this] { return flow->Controller(); }, *flow->Profile(), s);
    bot->OnAttemptEnd = [this](const Autoplayer::Attempt& a) { ended.push_back(a); };
    return bot;
  }
  // Steps the bot and the world until `done` or `seconds` of game time have passed.
  bool PlayUntil(Autoplayer& bot, const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      bot.Step(1.0f / 60);
      RunFrame();
    }
    return done();
  }
  // Every booster already introduced: no introduction pauses the play.
  void IntroduceBoosters() {
    for (auto type : {Game::ResourceID::Hint, Game::ResourceID::Time, Game::ResourceID::Undo})
      flow->Profile()->SetIntroduceBooster(type);
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(events.calls.begin(), events.calls.end(), call));
  }
  bool GameOverShown() const {
    engine::SceneObject* o = scene.Manager->GetLoadedUI(Game::GameOverUI::Name);
    return o && o->ActiveInHierarchy();
  }

  std::vector<Autoplayer::Attempt> ended;
};

TEST_F(AutoplayerTest, WhatTheObserverSeesIsWhatATouchThereWouldPick) {
  StartFlow();
  IntroduceBoosters();
  Play(14);
  const Game::PlayView view = BoardObserver::Observe(*Controller(), *flow->Profile());
  EXPECT_EQ(view.BoardObjects, 27);
  EXPECT_TRUE(view.Holder.empty());
  EXPECT_EQ(view.FreeSlots, 7);
  // Most of a level of 27 lies in sight after the drop; what is covered is left out.
  EXPECT_GE(view.Seen.size(), 9u);
  EXPECT_LE(view.Seen.size(), 27u);
  for (const Game::SeenObject& s : view.Seen) {
    const Game::GObject* under = Controller()->Player()->ObjectUnder(s.Point);
    ASSERT_NE(under, nullptr) << s.Id;
    EXPECT_EQ(under->ID, s.Id);
  }
  EXPECT_TRUE(view.HasCountdown);
  EXPECT_GT(view.TimeLeft, 70);
}

TEST_F(AutoplayerTest, PlaysALevelToAWinByTouchesAlone) {
  StartFlow();
  auto bot = MakeBot(0, 0);
  ASSERT_TRUE(flow->Play(3));
  ASSERT_TRUE(PlayUntil(
      *bot, [&] { return !ended.empty(); }, 60));
  const Autoplayer::Attempt& a = ended.front();
  EXPECT_TRUE(a.Won);
  EXPECT_EQ(a.Level, 3);
  EXPECT_EQ(a.Duration, 45);
  // Fifteen objects, each taken by a touch; about a second a pick.
  EXPECT_GE(a.Picks, 15);
  EXPECT_GT(a.SecondsLeft, 15);
  EXPECT_LT(a.SecondsLeft, 35);
  // The seconds played are the seconds the countdown lost (the introduction of the Hint
  // paused both), give or take the frames before the bot saw the first objects fall.
  EXPECT_NEAR(a.SecondsPlayed, a.Duration - a.SecondsLeft, 0.5f);
  EXPECT_EQ(a.Revives, 0);
  EXPECT_EQ(a.Boosters, 0);
  EXPECT_GE(a.Stars, 5) << "a star a group at least";
  EXPECT_EQ(bot->GetTotals().Wins, 1);
  // The last group's and the bonus stars fly in (a few seconds for a long combo), then the
  // flow hears of the win and plays the next level.
  for (int i = 0; i < 80 && Count("TrackGameEnd(completed)") == 0; ++i) RunSeconds(0.1f);
  RunSeconds(0.5f);
  EXPECT_EQ(Count("TrackGameEnd(completed)"), 1);
  EXPECT_EQ(flow->Profile()->CurrentLevel(), 4);
}

TEST_F(AutoplayerTest, AFullHolderIsRevivedWhenTheCoinsSufficeAndGivenUpOtherwise) {
  struct Row {
    const char* name;
    int coinsOverPrice;
    bool revive;
  };
  for (const Row& row : {Row{"the coins pay the revive", 0, true},
                         Row{"one coin short: the bot gives up", -1, false}}) {
    SCOPED_TRACE(row.name);
    StartFlow();
    IntroduceBoosters();
    Play(14);
    // Seven different identifiers fill the holder.
    std::set<std::string> taken;
    while (taken.size() < 7) {
      Game::GObject* pick = nullptr;
      for (Game::GObject* o : Controller()->Board()->Objects())
        if (!taken.count(o->ID) && VisiblePoint(o)) pick = o;
      ASSERT_NE(pick, nullptr) << "no new identifier in sight";
      taken.insert(pick->ID);
      Touch(*VisiblePoint(pick));
    }
    ASSERT_TRUE(StepUntil([&] { return GameOverShown(); }, 300));
    const int price = flow->Profile()->GetRevivePrice();
    ended.clear();
    auto bot = MakeBot(price + row.coinsOverPrice, 0);
    const int restarts = Count("TrackGameStart(14, game_over)");
    ASSERT_TRUE(PlayUntil(
        *bot, [&] { return bot->GetTotals().Revives > 0 || !ended.empty(); }, 20));
    // The finger comes up on the bot's next step; then the game goes on without it.
    bot->Step(1.0f / 60);
    RunFrame();
    RunSeconds(1.5f);
    if (row.revive) {
      EXPECT_EQ(bot->GetTotals().Revives, 1);
      EXPECT_EQ(flow->Profile()->Coin(), 0) << "the revive is paid";
      EXPECT_TRUE(ended.empty());
      EXPECT_FALSE(Controller()->IsOver());
      EXPECT_TRUE(Controller()->Holder()->IsEmpty()) << "the holder went back onto the board";
    } else {
      EXPECT_EQ(bot->GetTotals().Revives, 0);
      ASSERT_EQ(ended.size(), 1u);
      EXPECT_FALSE(ended.front().Won);
      EXPECT_EQ(ended.front().Level, 14);
      EXPECT_EQ(flow->Profile()->Coin(), price - 1) << "nothing is paid";
      EXPECT_EQ(Count("TrackGameStart(14, game_over)"), restarts + 1) << "the level starts again";
    }
    flow.reset();
    RunFrame();
  }
}

TEST_F(AutoplayerTest, WithTheCountdownNearlyOutTheBotTouchesTheTimeButton) {
  StartFlow();
  IntroduceBoosters();
  auto bot = MakeBot(0, 1);
  ASSERT_TRUE(flow->Play(14));
  ASSERT_TRUE(PlayUntil(
      *bot, [&] { return bot->GetTotals().Picks >= 3; }, 20));
  Controller()->AddTime(8.0f - Controller()->CurrentTimer());
  ASSERT_TRUE(PlayUntil(
      *bot, [&] { return bot->GetTotals().Boosters[1] > 0; }, 3));
  EXPECT_EQ(flow->Profile()->GetCountBooster(Game::ResourceID::Time), 0);
  RunSeconds(2.5f);
  EXPECT_GT(Controller()->CurrentTimer(), 60) << "the Time booster's seconds landed";
  EXPECT_FALSE(Controller()->IsOver());
  EXPECT_EQ(bot->GetTotals().Boosters[0] + bot->GetTotals().Boosters[2], 0);
}

// Each run of a report plays the level asked for from its start, also right after a win,
// when the flow has begun to load the next level by itself.
TEST_F(AutoplayerTest, EveryReportRunPlaysTheLevelAskedFor) {
  StartFlow();
  Game::LevelReport::Options options;
  options.Levels = {1, 2};
  options.FirstGenerated = 81;
  options.Runs = 2;
  const auto rows = Game::LevelReport::Run(
      world, *flow, [this] { RunFrame(); }, options);
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.Level));
    EXPECT_EQ(r.Runs, 2);
    EXPECT_EQ(r.Wins, 2);
  }
  EXPECT_EQ(rows[0].Duration, -1) << "the tutorial";
  EXPECT_EQ(rows[0].MeanSecondsLeft, 0) << "the tutorial has no countdown";
  EXPECT_EQ(rows[1].Duration, 36);
  EXPECT_GT(rows[1].MinSecondsLeft, 10);
  EXPECT_LT(rows[1].MeanSecondsLeft, 36);
  EXPECT_EQ(Count("TrackGameStart(3, next_level)"), 2) << "the flow went on after each win";
  // Every run began with the level's own start; no other level's load came first.
  EXPECT_EQ(Count("TrackGameStart(2, home)"), 2);
  EXPECT_EQ(Count("TrackGameStart(1, home)"), 2);
  EXPECT_EQ(Count("TrackGameStart(2, next_level)"), 2);
  EXPECT_EQ(Count("TrackGameStart(3, home)"), 0);
}

}  // namespace
