#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/Time.h"
#include "src/levels/LevelManager.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/UIManager.h"
#include "src/util/DebugView.h"
#include "tests/src/flow/GameFlowFixture.h"

namespace flow_test {
namespace {

using State = Game::GameFlow::GameState;

class GameFlowBootTest : public GameFlowFixture {
 protected:
  double Now() const { return world.GetTime().Time; }
  bool Called(const std::string& call) const {
    return std::find(ads.calls.begin(), ads.calls.end(), call) != ads.calls.end();
  }
};

TEST_F(GameFlowBootTest, CreationMakesThePersistentFlowAndTheGameSwitches) {
  engine::Log::SetEnabled(true);
  MakeFlow();
  EXPECT_EQ(Game::GameFlow::Instance(), flow);
  EXPECT_EQ(flow->Object().Name(), "GameFlow");
  EXPECT_TRUE(flow->Object().Persistent());
  EXPECT_FALSE(engine::Log::Enabled() && std::getenv("VELMOTH_LOG") == nullptr)
      << "the game's log is off";
  EXPECT_EQ(engine::Time::TargetFrameRate(), 60);
  EXPECT_FALSE(world.System<engine::Input>().MultiTouchEnabled()) << "one finger at a time";
  EXPECT_EQ(flow->GetAdRemaining(), 10);
  // The init state reads the generation table.
  EXPECT_TRUE(flow->Levels()->LevelGenerations().empty());
  ASSERT_TRUE(StepUntil([&] { return flow->Booted(); }));
  EXPECT_EQ(flow->CurrentState(), State::Init);
  EXPECT_FALSE(flow->Levels()->LevelGenerations().empty());
  // ... and asks for the web date, once.
  EXPECT_EQ(webDateRequests, 1);
  ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }));
  EXPECT_EQ(webDateRequests, 1);
  // A second flow is refused, and the first stays.
  auto second = Game::GameFlow::Create(world, MakeSetup());
  EXPECT_FALSE(second);
  EXPECT_EQ(Game::GameFlow::Instance(), flow);
}

TEST_F(GameFlowBootTest, ALevelBelowOneIsRefusedAtCreation) {
  startLevel = 0;
  auto made = Game::GameFlow::Create(world, MakeSetup());
  ASSERT_FALSE(made);
  EXPECT_NE(made.ErrorMessage().find("level 0"), std::string::npos) << made.ErrorMessage();
  EXPECT_EQ(Game::GameFlow::Instance(), nullptr);
  EXPECT_EQ(world.Find("GameFlow"), nullptr);
}

// The loading screen waits for the app services: not at all when they are ready, until they
// are when they come late, and a bounded time when they never come; the game then boots on
// (offline) and says so.
TEST_F(GameFlowBootTest, TheLoadingScreenWaitsForTheServicesABoundedTime) {
  struct Row {
    const char* name;
    int readyAfterFrames;  // -1: never
    bool loadingShown;
    bool warned;
  };
  const Row rows[] = {
      {"ready at once", 0, false, false},
      {"late", 90, true, false},
      {"never", -1, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EndFlow();
    screens = ScriptedFlowScreens{};
    prefsFile = folder / (std::string(row.name) + ".sqlite");
    app.firebaseReady = row.readyAfterFrames == 0;
    engine::LogCapture log;
    MakeFlow();
    const double start = Now();
    int frames = 0;
    while (!flow->Booted() && frames < 2000) {
      if (row.readyAfterFrames > 0 && frames == row.readyAfterFrames) app.firebaseReady = true;
      RunFrame();
      ++frames;
      if (!flow->Booted() && frames > 2) {
        ASSERT_TRUE(screens.loadingShown) << "the loading screen stays while the boot waits";
      }
    }
    ASSERT_TRUE(flow->Booted());
    const double waited = Now() - start;
    EXPECT_FALSE(screens.loadingShown) << "released once the wait is over";
    EXPECT_EQ(screens.Count("ShowLoading"), row.loadingShown ? 1 : 0);
    EXPECT_EQ(log.Contains("not ready after"), row.warned);
    EXPECT_EQ(flow->CurrentState(), State::Init);
    if (row.readyAfterFrames < 0) {
      EXPECT_GE(waited, Game::GameFlow::ServicesReadyTimeout - 0.02);
      EXPECT_LT(waited, Game::GameFlow::ServicesReadyTimeout + 0.1);
    } else {
      EXPECT_LT(waited, row.readyAfterFrames / 60.0 + 0.1);
    }
    // And the boot goes on to home either way.
    ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }, 2400));
    EXPECT_EQ(screens.Count("ShowHome"), 1);
  }
}

// The app-open ad is asked for 1.5 s into the boot and waited for up to 10.5 s: shown at once
// when it is there at the first check, shown when it comes within the budget, and the boot
// goes on without it once the budget is spent. While shown, the boot waits for its close.
TEST_F(GameFlowBootTest, TheAppOpenAdIsWaitedForWithinItsBudget) {
  struct Row {
    const char* name;
    double loadAt;  // seconds after creation; < 0: never
    bool shown;
  };
  const Row rows[] = {
      {"loaded at the first check", 0, true},
      {"late within the budget", 6.0, true},
      {"never", -1, false},
  };
  const std::string request = "RequestInterstitial(open-unit, retry)";
  const std::string show = "ShowInterstitialAd(open-unit, intersitial_open_game, no preload)";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EndFlow();
    screens = ScriptedFlowScreens{};
    ads = testing_support::ScriptedAdManager{};
    prefsFile = folder / (std::string(row.name) + ".sqlite");
    if (row.loadAt == 0) ads.LoadAdUnit(OpenUnit);
    MakeFlow();
    const double start = Now();
    double requestedAt = -1, shownAt = -1;
    while (!InState(State::Home) && Now() - start < 20) {
      if (row.loadAt > 0 && Now() - start >= row.loadAt && !ads.IsInterstitialAdReady(OpenUnit) &&
          !Called(show))
        ads.LoadAdUnit(OpenUnit);
      RunFrame();
      if (requestedAt < 0 && Called(request)) requestedAt = Now() - start;
      if (shownAt < 0 && Called(show)) {
        shownAt = Now() - start;
        // The boot waits on the ad: two seconds later it is still on the init state.
        RunSeconds(2);
        EXPECT_TRUE(InState(State::Init)) << "the boot waits for the ad's close";
        EXPECT_EQ(Calls(ads.calls, "RequestBanner"), 0) << "the regular set-up follows the ad";
        ads.Close(true);
      }
    }
    ASSERT_TRUE(InState(State::Home));
    EXPECT_NEAR(requestedAt, Game::GameFlow::BootDelay, 0.05);
    EXPECT_EQ(shownAt >= 0, row.shown);
    if (row.loadAt == 0) {
      EXPECT_NEAR(shownAt, requestedAt, 0.02) << "shown at once";
    }
    if (row.loadAt > 0) {
      EXPECT_NEAR(shownAt, row.loadAt, 0.05);
    }
    if (!row.shown) {
      const double homeAt = Now() - start;
      EXPECT_GE(homeAt, Game::GameFlow::BootDelay + Game::GameFlow::AppOpenAdBudget);
      EXPECT_LT(homeAt, Game::GameFlow::BootDelay + Game::GameFlow::AppOpenAdBudget + 1.0);
    }
    // After the app-open step: the banner at once and an interstitial (level 1 asks none).
    EXPECT_EQ(Calls(ads.calls, "RequestBanner"), 1);
    // The app-open ad does not start the interstitial pacing.
    EXPECT_EQ(flow->Policy()->RequireWatchAdsTimestamp(), 0);
  }
}

TEST_F(GameFlowBootTest, WithoutAnAdManagerTheBootDoesNotWaitForAnAd) {
  withAds = false;
  MakeFlow();
  const double start = Now();
  ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }));
  EXPECT_LT(Now() - start, Game::GameFlow::BootDelay + 1.0);
  EXPECT_FALSE(flow->IsRewardedAdLoaded());
  EXPECT_FALSE(flow->CanShownInterstitialAd(0));
  bool earned = true;
  flow->ShowRewardedAd("rewarded_shop", [&](bool e) { earned = e; });
  EXPECT_FALSE(earned) << "a rewarded ad asked for without ads pays nothing";
}

// With the app-open ad off (start-up timing) the boot neither waits its delay nor asks for the
// ad, even one that is ready; the regular ad set-up still runs before home.
TEST_F(GameFlowBootTest, WithTheAppOpenAdOffTheBootGoesStraightHome) {
  appOpenAd = false;
  ads.LoadAdUnit(OpenUnit);
  MakeFlow();
  const double start = Now();
  ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }));
  EXPECT_LT(Now() - start, Game::GameFlow::TransitionDuration + 0.2);
  EXPECT_EQ(Calls(ads.calls, "RequestInterstitial(open-unit"), 0);
  EXPECT_EQ(Calls(ads.calls, "ShowInterstitialAd(open-unit"), 0);
  EXPECT_EQ(Calls(ads.calls, "RequestBanner"), 1);
}

// The boot ends in a fade: the state changes while the screen is covered, with the UI's
// input off until the screen is uncovered.
TEST_F(GameFlowBootTest, TheBootFadesToHomeWithInputOffMeanwhile) {
  MakeFlow();
  auto* manager = Velmoth::Common::UI::UIManager::Instance();
  ASSERT_TRUE(StepUntil([&] { return !manager->IsUIInteractable(); }, 2400));
  EXPECT_TRUE(InState(State::Init)) << "input goes off as the fade starts";
  EXPECT_TRUE(scene.Director->IsRunningTransition());
  const double fadeStart = world.GetTime().Time;
  ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }));
  EXPECT_NEAR(world.GetTime().Time - fadeStart, Game::GameFlow::TransitionDuration / 2, 0.05);
  EXPECT_FALSE(manager->IsUIInteractable()) << "still covered";
  ASSERT_TRUE(StepUntil([&] { return manager->IsUIInteractable(); }));
  EXPECT_NEAR(world.GetTime().Time - fadeStart, Game::GameFlow::TransitionDuration, 0.06);
  EXPECT_FALSE(scene.Director->IsRunningTransition());
  EXPECT_EQ(screens.calls.back(), "ShowHome(0, 0, 1)");
}

TEST_F(GameFlowBootTest, HomeShowsTheProfileAndPlayFadesToTheCurrentLevel) {
  {
    engine::Preferences before(PrefsFile());
    before.SetInt("KEY_COIN", 120);
    before.SetInt("KEY_STAR", 7);
    before.SetInt("CURRENT_LEVEL", 3);
    ASSERT_TRUE(before.Save());
  }
  BootHome();
  EXPECT_EQ(screens.calls.back(), "ShowHome(120, 7, 3)");
  // From level 2 on, home asks for an interstitial and, 3 s later, the banner.
  EXPECT_EQ(Calls(ads.calls, "RequestInterstitial(retry)"), 2) << "boot's and home's";
  EXPECT_EQ(Calls(ads.calls, "RequestRewardedAd(retry)"), 1);
  const int bannersBefore = Calls(ads.calls, "RequestBanner");
  RunSeconds(3.1f);
  EXPECT_EQ(Calls(ads.calls, "RequestBanner"), bannersBefore + 1);

  screens.Play();
  ASSERT_TRUE(StepUntil([&] { return InState(State::Gameplay); }));
  EXPECT_EQ(screens.Count("CloseHome"), 1);
  ASSERT_NE(flow->Controller(), nullptr);
  EXPECT_EQ(flow->Controller()->Object().Name(), "GameplayController");
  EXPECT_EQ(flow->CurrentLevelData().Index, 3);
  RunSeconds(0.5f);
  EXPECT_EQ(flow->Controller()->CurrentLevelData().Index, 3);
  EXPECT_EQ(events.calls.front(), "TrackGameStart(3, home)");

  // The pause menu's home fades back home: the controller goes.
  flow->Controller()->OnHome();
  ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }));
  EXPECT_EQ(flow->Controller(), nullptr);
  EXPECT_EQ(world.Find("GameplayController"), nullptr);
  EXPECT_EQ(screens.Count("ShowHome"), 2);
}

// --level N boots through the same flow straight to play at level N, which becomes current.
TEST_F(GameFlowBootTest, AStartLevelBootsIntoPlayAtThatLevel) {
  startLevel = 7;
  MakeFlow();
  ASSERT_TRUE(StepUntil([&] { return InState(State::Gameplay); }, 2400));
  EXPECT_EQ(screens.Count("ShowHome"), 0);
  EXPECT_EQ(Profile().CurrentLevel(), 7);
  ASSERT_NE(flow->Controller(), nullptr);
  RunSeconds(0.5f);
  EXPECT_EQ(flow->Controller()->CurrentLevelData().Index, 7);
}

// A home button tapped again while its screen is up opens nothing more; once the screen is
// gone the button opens it again.
TEST_F(GameFlowBootTest, EachHomeActionOpensOneScreenAtATime) {
  enableCheat = true;
  BootHome();
  screens.home.OnSetting();
  screens.home.OnSetting();
  EXPECT_EQ(screens.shownSettings, 1);
  EXPECT_EQ(screens.calls.back(), "ShowSetting(cheat)");
  screens.settingCheat();
  EXPECT_EQ(screens.calls.back(), "ShowCheat");
  screens.settingTutorial();
  EXPECT_EQ(screens.calls.back(), "ShowTutorial");
  screens.CloseSetting();
  screens.home.OnSetting();
  EXPECT_EQ(screens.shownSettings, 2);

  Profile().SetCoinInBank(1500);
  screens.home.OnPiggyBank();
  screens.home.OnPiggyBank();
  EXPECT_EQ(screens.shownPiggyBanks, 1);
  EXPECT_EQ(screens.calls.back(), "ShowPiggyBank(1500)");
}

TEST_F(GameFlowBootTest, SettingsOfferTheCheatScreenOnlyWhenCheatsAreOn) {
  BootHome();
  screens.home.OnSetting();
  EXPECT_EQ(screens.calls.back(), "ShowSetting(no cheat)");
}

TEST_F(GameFlowBootTest, DebugValuesAnswerTheirKeys) {
  MakeFlow();
  ads.interstitialLoaded = true;
  flow->Prefs()->SetInt("UNLOCK_NEW_MODE", 1);
  struct Row {
    const char* key;
    const char* value;
  };
  const Row rows[] = {
      {"VERSION", "Unknown"},     {"TIME_CHALLENGE", "True"},  {"INTERS_LOADED", "True"},
      {"INTERS_FAILED", "False"}, {"INTERS_PLAYING", "False"}, {"INTERS_CLOSED", "False"},
      {"MATCH_COUNT", "Unknown"}, {"NOT_A_KEY", "Unknown"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(flow->DebugValueForKey(row.key), row.value);
  }
  flow->Prefs()->SetInt("UNLOCK_NEW_MODE", 2);
  EXPECT_EQ(flow->DebugValueForKey("TIME_CHALLENGE"), "False");
}

TEST_F(GameFlowBootTest, AppPauseSubscriptionsReachTheHost) {
  MakeFlow();
  std::vector<bool> heard;
  const auto id = flow->SubscribeAppPause([&](bool paused) { heard.push_back(paused); });
  app.Pause(true);
  flow->UnSubscribeAppPause(id);
  app.Pause(false);
  EXPECT_EQ(heard, std::vector<bool>{true});
}

}  // namespace
}  // namespace flow_test
