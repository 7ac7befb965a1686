#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/prefs/Preferences.h"
#include "src/core/C.h"
#include "src/gameplay/GameplayController.h"
#include "src/screens/PrepareAdUI.h"
#include "src/ui/UIManager.h"
#include "tests/src/flow/GameFlowFixture.h"

namespace flow_test {
namespace {

using Game::ResourceID;
using State = Game::GameFlow::GameState;

class GameFlowLevelEndTest : public GameFlowFixture {
 protected:
  // Boots, makes `level` current and enters play at it.
  void PlayAt(int level) {
    {
      engine::Preferences before(PrefsFile());
      before.SetInt("CURRENT_LEVEL", level);
      ASSERT_TRUE(before.Save());
    }
    BootToGameplay();
    RunSeconds(0.5f);
  }
};

TEST_F(GameFlowLevelEndTest, TheLevelRewardFollowsTheLevelNumber) {
  MakeFlow();
  struct Row {
    int level;
    int reward;
  };
  const Row rows[] = {{1, 500}, {2, 0}, {4, 0}, {5, 50}, {10, 50}, {11, 0}, {0, 50}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    EXPECT_EQ(flow->GetRewardCompleteLevel(row.level), row.reward);
  }
  Profile().SetRewardLevelComplete(70);
  EXPECT_EQ(flow->GetRewardCompleteLevel(15), 70) << "every fifth level pays the tunable amount";
  EXPECT_EQ(flow->GetRewardCompleteLevel(1), 500) << "the tutorial's is fixed";
}

// Levels 1 and 5 pay coins on the reward screen, level 2 fills the piggy bank on the collect
// screen; either way the level has advanced and the amount is saved before the screen is
// done, and the stars and the level-complete screen follow its end.
TEST_F(GameFlowLevelEndTest, AWonLevelPaysItsRewardThenShowsTheLevelComplete) {
  struct Row {
    int level;
    const char* screen;
    int coins;
    int bank;
  };
  const Row rows[] = {
      {1, "ShowReward(Coin x500)", 500, 0},
      {2, "ShowPiggyCollect(0, 500)", 0, 500},
      {5, "ShowReward(Coin x50)", 50, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    EndFlow();
    std::filesystem::remove(PrefsFile());
    screens = ScriptedFlowScreens{};
    PlayAt(row.level);
    RecordingProfileListener listener;
    Profile().RegisterProfileListener(&listener);
    Profile().SetStar(10);
    Win(row.level, 6);
    EXPECT_EQ(screens.calls.back(), row.screen);
    EXPECT_EQ(Profile().CurrentLevel(), row.level + 1) << "advanced at once";
    EXPECT_EQ(Profile().Coin(), row.coins) << "paid at once";
    EXPECT_EQ(Profile().CoinInBank(), row.bank);
    EXPECT_EQ(Profile().Star(), 10) << "stars wait for the screen";
    EXPECT_EQ(screens.Count("ShowLevelComplete"), 0);
    EXPECT_TRUE(listener.coins.empty()) << "nothing is broadcast before the claim";

    if (row.coins > 0)
      screens.Claim();
    else
      screens.CollectEnds();
    EXPECT_EQ(Profile().Star(), 16);
    EXPECT_EQ(screens.calls.back(), "ShowLevelComplete(6)");
    EXPECT_EQ(Profile().Coin(), row.coins) << "paid once";
    EXPECT_EQ(listener.coins, row.coins > 0 ? std::vector<int>{row.coins} : std::vector<int>{});
    EXPECT_EQ(Calls(events.calls, "TrackResourceEvent"), 0) << "bonus coins send no event";

    // Continue: the game end, then the next level on the same controller.
    Game::GameplayController* controller = flow->Controller();
    screens.Next();
    EXPECT_EQ(events.calls.back(), "TrackGameEnd(completed)");
    RunSeconds(0.5f);
    EXPECT_EQ(flow->Controller(), controller);
    EXPECT_EQ(controller->CurrentLevelData().Index, row.level + 1);
    EXPECT_EQ(events.calls.back(), fmt::format("TrackGameStart({}, next_level)", row.level + 1));
    Profile().RemoveProfileListener(&listener);
  }
}

TEST_F(GameFlowLevelEndTest, ThePiggyBankHasNoCap) {
  PlayAt(3);
  Profile().SetCoinInBank(12000);
  Win(3, 1);
  EXPECT_EQ(screens.calls.back(), "ShowPiggyCollect(12000, 500)");
  EXPECT_EQ(Profile().CoinInBank(), 12500);
}

// The reward is saved before its screen is done: a run killed on the reward screen (or the
// collect screen) starts again on the next level with the reward paid once, and never pays
// it again.
TEST_F(GameFlowLevelEndTest, AKillOnTheRewardScreenLosesNothingAndPaysOnce) {
  struct Row {
    int level;
    const char* screen;
    int coins, bank;
  };
  const Row rows[] = {{1, "ShowReward(Coin x500)", 500, 0},
                      {2, "ShowPiggyCollect(0, 500)", 0, 500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    EndFlow();
    prefsFile.clear();
    std::filesystem::remove(PrefsFile());
    screens = ScriptedFlowScreens{};
    PlayAt(row.level);
    Win(row.level, 4);
    ASSERT_EQ(screens.calls.back(), row.screen);
    // What the disk holds at this moment (the store and its write-ahead log) is what a
    // killed run leaves.
    const std::filesystem::path killed = folder / fmt::format("killed-{}.sqlite", row.level);
    std::filesystem::copy_file(PrefsFile(), killed);
    const std::filesystem::path wal = PrefsFile().string() + "-wal";
    if (std::filesystem::exists(wal)) std::filesystem::copy_file(wal, killed.string() + "-wal");

    EndFlow();
    screens = ScriptedFlowScreens{};
    prefsFile = killed;
    BootHome();
    EXPECT_EQ(screens.calls.back(), fmt::format("ShowHome({}, 0, {})", row.coins, row.level + 1))
        << "paid, level advanced";
    EXPECT_EQ(Profile().CoinInBank(), row.bank);
    screens.Play();
    ASSERT_TRUE(StepUntil([&] { return InState(State::Gameplay); }));
    RunSeconds(0.5f);
    EXPECT_EQ(flow->Controller()->CurrentLevelData().Index, row.level + 1);
    EXPECT_EQ(Profile().Coin(), row.coins);
    EXPECT_EQ(Profile().CoinInBank(), row.bank);
  }
}

// A run killed while the reward screen loads finds the level and its pay saved together:
// either the level to play again with nothing paid, or the next level with the pay. The
// level's advance and the pay are one transaction, not two with the screen between them.
TEST_F(GameFlowLevelEndTest, AKillWhileTheRewardScreenLoadsFindsLevelAndPayTogether) {
  struct Row {
    int level;
    int coins, bank;  // the pay
  };
  const Row rows[] = {{1, 500, 0}, {2, 0, 500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.level);
    EndFlow();
    prefsFile.clear();
    std::filesystem::remove(PrefsFile());
    screens = ScriptedFlowScreens{};
    PlayAt(row.level);
    int level = 0, coins = -1, bank = -1;
    screens.whileShowingReward = [&] {
      // What the disk holds at this moment (the store and its write-ahead log).
      const std::filesystem::path killed = folder / fmt::format("loading-{}.sqlite", row.level);
      std::filesystem::copy_file(PrefsFile(), killed);
      const std::filesystem::path wal = PrefsFile().string() + "-wal";
      if (std::filesystem::exists(wal)) std::filesystem::copy_file(wal, killed.string() + "-wal");
      engine::Preferences next(killed);
      level = next.GetInt("CURRENT_LEVEL", 1);
      coins = next.GetInt("KEY_COIN", 0);
      bank = next.GetInt("KEY_COIN_IN_BANK", 0);
    };
    Win(row.level, 4);
    ASSERT_NE(level, 0) << "the reward screen was shown";
    const bool before = level == row.level && coins == 0 && bank == 0;
    const bool after = level == row.level + 1 && coins == row.coins && bank == row.bank;
    EXPECT_TRUE(before || after) << "saved: level " << level << ", " << coins << " coins, " << bank
                                 << " in the bank";
  }
}

// The multiplier ad pays stars × (multiplier − 1), the screen counts up and continues by
// itself, and continuing after it shows no interstitial and asks for none.
TEST_F(GameFlowLevelEndTest, TheMultiplierAdPaysStarsAndSkipsTheInterstitial) {
  PlayAt(4);
  ads.interstitialLoaded = true;
  ads.rewardedLoaded = true;
  Win(4, 5);
  screens.CollectEnds();
  const int stars = Profile().Star();
  const size_t before = ads.calls.size();
  screens.WatchAd(3);
  ASSERT_EQ(ads.calls.back(), "ShowRewardedAd(rewarded_level_complete, preload)");
  ads.Reward();
  ads.Close(true);
  EXPECT_EQ(Profile().Star(), stars + 10);
  EXPECT_EQ(screens.Count("IncreaseLevelCompleteStars(10)"), 1);
  EXPECT_EQ(events.calls.back(), "TrackGameEnd(completed)") << "the count-up continues";
  for (size_t i = before; i < ads.calls.size(); ++i) {
    EXPECT_EQ(ads.calls[i].find("Interstitial"), std::string::npos) << ads.calls[i];
  }
  RunSeconds(0.5f);
  EXPECT_EQ(flow->Controller()->CurrentLevelData().Index, 5);
}

TEST_F(GameFlowLevelEndTest, AMultiplierAdClosedWithoutARewardPaysNothing) {
  PlayAt(4);
  ads.rewardedLoaded = true;
  Win(4, 5);
  screens.CollectEnds();
  const int stars = Profile().Star();
  screens.WatchAd(3);
  ads.Close(false);
  EXPECT_EQ(Profile().Star(), stars);
  EXPECT_EQ(screens.Count("IncreaseLevelCompleteStars"), 0);
  EXPECT_EQ(Calls(events.calls, "TrackGameEnd"), 0) << "the screen stays";
}

// After level 1 the current level is 2: home from the level-complete screen offers the paced
// interstitial, which shows behind the loading-ad screen before the fade home.
TEST_F(GameFlowLevelEndTest, HomeAfterLevelOneOffersThePacedInterstitial) {
  PlayAt(1);
  ads.interstitialLoaded = true;
  Win(1, 3);
  screens.Claim();
  screens.HomeButton();
  EXPECT_EQ(Calls(events.calls, "TrackGameEnd"), 0) << "home sends no game end";
  auto* manager = Velmoth::Common::UI::UIManager::Instance();
  EXPECT_NE(manager->GetLoadedUI("PrepareAdUI"), nullptr) << "the loading-ad screen first";
  RunSeconds(Game::AdPlacementPolicy::PrepareAdDelay + 0.1f);
  ASSERT_EQ(ads.calls.back(), "ShowInterstitial(intersitial_level_complete, preload)");
  RunSeconds(1.0f);
  EXPECT_TRUE(InState(State::Gameplay)) << "home waits for the ad";
  ads.Close(true);
  ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }));
  EXPECT_EQ(flow->Policy()->RequireWatchAdsTimestamp(), unixNow + ads.interstitialInterval);
}

TEST_F(GameFlowLevelEndTest, HomeWithoutALoadedInterstitialGoesAtOnceAndAsksForOne) {
  PlayAt(1);
  Win(1, 3);
  screens.Claim();
  const int requests = Calls(ads.calls, "RequestInterstitial(retry)");
  screens.HomeButton();
  EXPECT_EQ(Calls(ads.calls, "RequestInterstitial(retry)"), requests + 1);
  ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }));
  EXPECT_EQ(Calls(ads.calls, "ShowInterstitial"), 0);
}

TEST_F(GameFlowLevelEndTest, ContinueShowsThePacedInterstitialBeforeTheNextLevel) {
  PlayAt(3);
  ads.interstitialLoaded = true;
  Win(3, 2);
  screens.CollectEnds();
  screens.Next();
  RunSeconds(Game::AdPlacementPolicy::PrepareAdDelay + 0.1f);
  ASSERT_EQ(ads.calls.back(), "ShowInterstitial(intersitial_level_complete, preload)");
  RunSeconds(0.5f);
  EXPECT_EQ(flow->Controller()->CurrentLevelData().Index, 3) << "the next level waits";
  ads.Close(true);
  RunSeconds(0.5f);
  EXPECT_EQ(flow->Controller()->CurrentLevelData().Index, 4);
}

}  // namespace
}  // namespace flow_test
