/*
 * Checks when interstitial, rewarded and banner ads may be requested or shown, and that the game's
 * continuation runs exactly once afterwards. A test sets the level, the loaded ads and the clock
 * on the shared rig, calls the policy, steps world time past the loading screen, closes the ad by
 * hand, then compares the recorded calls and callback counts. Closing a paced interstitial saves
 * the moment until which the next one is refused, so that moment carries over between rows of a
 * table. Taking the recorded calls also empties the record, which is why loops drain it before
 * acting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/core/C.h"
#include "src/flow/ads/AdPlacementPolicy.h"
#include "src/screens/PrepareAdUI.h"
#include "tests/src/flow/ads/AdsRig.h"
#include "tests/support/WorldFixture.h"

namespace {

using Game::AdPlacementPolicy;
using Ads = Game::C::AdsConfig;
using Strings = std::vector<std::string>;

// The rig belongs to the fixture, so each test starts with a fresh policy, prefs, clock and ad
// manager, while rows looped inside one test share them.
class AdPlacementPolicyTest : public testing_support::WorldFixture {
 protected:
  // The base class is constructed first, so the world already exists when the rig is built on it,
  // and it outlives the rig on teardown.
  AdPlacementPolicyTest() : rig(world) {}

  AdPlacementPolicy& Policy() { return *rig.policy; }
  // Reads the raw saved text rather than the policy's parsed number. The fallback text keeps a key
  // that was never written distinct from one holding an empty string.
  std::string Stored() const {
    return rig.prefs->GetString(AdPlacementPolicy::KEY_REQUIRE_WATCH_ADS, "<absent>");
  }
  // The loading screen's wait, and a frame more.
  void PastLoadingScreen() { RunSeconds(AdPlacementPolicy::PrepareAdDelay + 0.05f); }
  // The returned callback holds a reference to n, so the counter must live until the policy can no
  // longer call it.
  std::function<void()> Count(int& n) {
    return [&n] { ++n; };
  }

  ads_test::AdsRig rig;
};

// With no saved moment the interval counts as over. Being allowed to show still needs both
// conditions, so the same call at the same level turns from false to true only because an ad has
// loaded.
TEST_F(AdPlacementPolicyTest, AnAbsentKeyAllowsTheFirstInterstitialAsSoonAsOneIsLoaded) {
  rig.profile->SetCurrentLevel(Ads::AdsGameCompleteCondition);
  ASSERT_EQ(Stored(), "<absent>");
  EXPECT_TRUE(Policy().RequireWatchAds());
  EXPECT_FALSE(Policy().CanShownInterstitialAd(Ads::AdsGameCompleteCondition))
      << "nothing is loaded yet";
  rig.ads.LoadInterstitial();
  EXPECT_TRUE(Policy().CanShownInterstitialAd(Ads::AdsGameCompleteCondition));
}

// The next moment is the closing time plus the interval, 1000 + 30 = 1030, and the comparison is
// strict: 1030 itself is still refused and 1031 is the first second allowed.
TEST_F(AdPlacementPolicyTest, AnInterstitialClosedAt1000WithInterval30AllowsTheNextOnlyFrom1031) {
  rig.profile->SetCurrentLevel(Ads::AdsGameOverCondition);
  rig.ads.interstitialInterval = 30;
  rig.ads.LoadInterstitial();
  int closed = 0;
  Policy().ShowInterstitial(Ads::PLACEMENT_INTERSTITIAL_PAUSE, Count(closed));
  PastLoadingScreen();
  rig.ads.Close(true);
  ASSERT_EQ(closed, 1);
  EXPECT_EQ(Stored(), "1030");
  EXPECT_FALSE(rig.prefs->HasUnsavedChanges()) << "the moment is saved when it is written";

  rig.ads.LoadInterstitial();
  struct Row {
    const char* name;
    int64_t now;
    bool allowed;
  };
  // CanShownInterstitialAd must follow RequireWatchAds in each row, because the level condition is
  // met and an ad is loaded; only the clock differs.
  for (const Row& row : {Row{"just closed", 1000, false}, Row{"at the moment", 1030, false},
                         Row{"a second after", 1031, true}}) {
    SCOPED_TRACE(row.name);
    rig.now = row.now;
    EXPECT_EQ(Policy().RequireWatchAds(), row.allowed);
    EXPECT_EQ(Policy().CanShownInterstitialAd(Ads::AdsGameOverCondition), row.allowed);
  }

  // A restart of the game reads the saved moment back.
  rig.now = 1030;
  // A second policy over the same prefs stands in for a new run of the game; it can know 1030 only
  // from the saved text.
  AdPlacementPolicy restarted(rig.ads, *rig.prefs, *rig.profile, world.Routines(),
                              [this] { return rig.now; });
  EXPECT_EQ(restarted.RequireWatchAdsTimestamp(), 1030);
  EXPECT_FALSE(restarted.RequireWatchAds());
}

// The whole text has to be a number: 12abc gives 0, not 12. Zero lies before the current time, so
// a broken value leaves interstitials allowed.
TEST_F(AdPlacementPolicyTest, ADamagedSavedMomentReadsAsZeroInsteadOfBlockingAdsForGood) {
  for (const char* text : {"soon", "", "12abc"}) {
    SCOPED_TRACE(text);
    rig.prefs->SetString(AdPlacementPolicy::KEY_REQUIRE_WATCH_ADS, text);
    AdPlacementPolicy fresh(rig.ads, *rig.prefs, *rig.profile, world.Routines(),
                            [this] { return rig.now; });
    EXPECT_EQ(fresh.RequireWatchAdsTimestamp(), 0);
    EXPECT_TRUE(fresh.RequireWatchAds());
  }
}

// Every placement point at a level, with an interstitial loaded and the interval over.
struct PointRow {
  // Shown as the trace when a row fails.
  const char* name;
  // Calls one placement point with the continuation that the game would run next.
  std::function<void(AdPlacementPolicy&, std::function<void()>)> point;
  // The placement id expected in the ad manager's call, written as a literal with the spelling the
  // policy really sends, so a changed constant fails the test.
  const char* placement;
};

// The order is part of the contract: the expectations in the next test match these rows by index,
// so a row added or moved here needs the same change in each list of flags there.
std::vector<PointRow> Points() {
  return {
      {"level complete, continue",
       [](AdPlacementPolicy& p, std::function<void()> then) {
         p.LevelCompleteContinue(false, std::move(then));
       },
       "intersitial_level_complete"},
      {"level complete, home",
       [](AdPlacementPolicy& p, std::function<void()> then) {
         p.LevelCompleteHome(std::move(then));
       },
       "intersitial_level_complete"},
      {"pause, restart",
       [](AdPlacementPolicy& p, std::function<void()> then) { p.PauseRestart(std::move(then)); },
       "intersitial_pause"},
      {"pause, home",
       [](AdPlacementPolicy& p, std::function<void()> then) { p.PauseHome(std::move(then)); },
       "intersitial_pause"},
      {"game over, close",
       [](AdPlacementPolicy& p, std::function<void()> then) {
         p.GameOverClose(false, std::move(then));
       },
       "intersitial_game_over"},
  };
}

// The two level complete points already show at level 2, while pause and game over show at 5 but
// not at 4. A point that shows nothing must run its continuation at once, and one that shows must
// hold it until the ad closes, otherwise the game would stall or move on behind the ad.
TEST_F(AdPlacementPolicyTest,
       AtLevel4TheLevelCompletePointsShowAnInterstitialButPauseAndGameOverDoNot) {
  struct Expect {
    int level;
    // Per point, in the order of Points(): whether the interstitial shows.
    std::vector<bool> shows;
  };
  // Level 2 is what the continue after level 1 sees: the level number has already moved on.
  for (const Expect& e :
       {Expect{4, {true, true, false, false, false}}, Expect{5, {true, true, true, true, true}},
        Expect{2, {true, true, false, false, false}}}) {
    const std::vector<PointRow> points = Points();
    for (size_t i = 0; i < points.size(); ++i) {
      const PointRow& row = points[i];
      SCOPED_TRACE(std::string(row.name) + " at level " + std::to_string(e.level));
      rig.profile->SetCurrentLevel(e.level);
      // Set directly for each row, so that a show in an earlier row cannot decide whether this one
      // has an ad.
      rig.ads.interstitialLoaded = true;
      rig.ads.shows.clear();
      rig.TakeCalls();
      rig.now += 1000;  // past any interval an earlier row started
      int ran = 0;
      row.point(Policy(), Count(ran));
      if (!e.shows[i]) {
        EXPECT_EQ(ran, 1) << "no interstitial: the point goes on at once";
        EXPECT_TRUE(rig.TakeCalls().empty()) << "one is loaded already: nothing to ask for";
        EXPECT_EQ(rig.LoadingScreen(), nullptr);
        continue;
      }
      EXPECT_EQ(ran, 0) << "the point waits for the ad";
      PastLoadingScreen();
      EXPECT_EQ(rig.TakeCalls(),
                Strings{"ShowInterstitial(" + std::string(row.placement) + ", preload)"});
      EXPECT_EQ(ran, 0);
      rig.ads.Close(true);
      EXPECT_EQ(ran, 1);
    }
  }
}

// A watched rewarded ad spares the player the interstitial, even at level 5 with one loaded. When
// none is loaded the point asks for one for later, and in all rows the continuation still runs
// immediately, with no loading screen.
TEST_F(AdPlacementPolicyTest, PointsWithoutAnInterstitialAskForOneOrAreSkipped) {
  struct Row {
    const char* name;
    int level;
    bool rewardWatched;
    std::function<void(AdPlacementPolicy&, bool, std::function<void()>)> point;
    // The exact calls expected from the ad manager; an empty list also tells the loop to start the
    // row with an interstitial loaded.
    Strings calls;
  };
  const std::vector<Row> rows = {
      {"continue after a watched multiplier ad: no show, no request",
       5,
       true,
       [](AdPlacementPolicy& p, bool watched, std::function<void()> then) {
         p.LevelCompleteContinue(watched, std::move(then));
       },
       {}},
      {"game over close after a watched coin ad: no show, no request",
       5,
       true,
       [](AdPlacementPolicy& p, bool watched, std::function<void()> then) {
         p.GameOverClose(watched, std::move(then));
       },
       {}},
      {"home from level 1: skipped",
       1,
       false,
       [](AdPlacementPolicy& p, bool, std::function<void()> then) {
         p.LevelCompleteHome(std::move(then));
       },
       {}},
      {"pause home at level 4: not yet, one is asked for",
       4,
       false,
       [](AdPlacementPolicy& p, bool, std::function<void()> then) { p.PauseHome(std::move(then)); },
       {"RequestInterstitial(retry)"}},
      {"continue with none loaded: one is asked for",
       3,
       false,
       [](AdPlacementPolicy& p, bool watched, std::function<void()> then) {
         p.LevelCompleteContinue(watched, std::move(then));
       },
       {"RequestInterstitial(retry)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rig.profile->SetCurrentLevel(row.level);
    // Loaded for the skipped rows (a show would be possible), missing for the others.
    rig.ads.interstitialLoaded = row.calls.empty();
    rig.TakeCalls();
    int ran = 0;
    row.point(Policy(), row.rewardWatched, Count(ran));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(rig.TakeCalls(), row.calls);
    EXPECT_EQ(rig.LoadingScreen(), nullptr);
  }
}

// Follows one show in order: loading screen and silence at once, the ad call only after
// PrepareAdDelay, then the loading screen goes while the music stays off until the ad closes.
TEST_F(AdPlacementPolicyTest, APacedInterstitialPausesMusicAndWaitsForTheLoadingScreenBeforeTheAd) {
  rig.profile->SetCurrentLevel(5);
  rig.ads.LoadInterstitial();
  ASSERT_TRUE(Policy().CanShownInterstitialAd(Ads::AdsGameOverCondition));
  ASSERT_EQ(rig.MusicVolume(), 1.0f);
  int closed = 0;
  Policy().ShowInterstitial(Ads::PLACEMENT_INTERSTITIAL_GAME_OVER, Count(closed));

  ASSERT_NE(rig.LoadingScreen(), nullptr) << "the loading screen comes first";
  EXPECT_EQ(rig.LoadingText(), "LOADING AD");
  EXPECT_EQ(rig.MusicVolume(), 0.0f);
  // Stops 0.1 s short of the delay; the next step of 0.15 s crosses it by 0.05 s, so the two
  // checks bracket the moment of the ad call.
  RunSeconds(AdPlacementPolicy::PrepareAdDelay - 0.1f);
  EXPECT_TRUE(rig.TakeCalls().empty()) << "no ad while the loading screen waits";
  RunSeconds(0.15f);
  EXPECT_EQ(rig.TakeCalls(), Strings{"ShowInterstitial(intersitial_game_over, preload)"});
  RunFrame();
  EXPECT_EQ(rig.LoadingScreen(), nullptr) << "released once the ad is asked for";
  EXPECT_EQ(rig.MusicVolume(), 0.0f) << "silent while the ad is on screen";
  EXPECT_EQ(closed, 0);

  // The clock moves while the ad is open, so the expected 2030 proves that the interval counts
  // from the closing (2000 + 30) and not from the start of the show at 1000.
  rig.now = 2000;
  rig.ads.Close(true);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rig.MusicVolume(), 1.0f);
  EXPECT_EQ(Policy().RequireWatchAdsTimestamp(), 2030);
}

// Game flow hangs on this continuation: run twice it would restart the level twice, and never run
// it would leave the player stuck. Both a repeated close and a refused show must therefore end in
// one call, with the music back on.
TEST_F(AdPlacementPolicyTest, TheContinuationRunsOnceWhetherTheAdClosesTwiceOrFailsToShow) {
  rig.profile->SetCurrentLevel(5);
  struct Row {
    const char* name;
    bool loadedAtShow;  // false: the manager answers false at once
    int closes;
  };
  for (const Row& row :
       {Row{"closed twice by a faulty network", true, 2}, Row{"failed to show", false, 0}}) {
    SCOPED_TRACE(row.name);
    // Clears the interval left by the previous row: the first row closes at 2000 and saves 2030,
    // and the second starts at 3000.
    rig.now += 1000;
    rig.ads.shows.clear();
    rig.ads.LoadInterstitial();
    int closed = 0;
    Policy().PauseRestart(Count(closed));
    // Changed only after the policy has accepted the show and started its wait, so in the second
    // row the failure comes from the manager's answer and not from the policy's own check.
    rig.ads.interstitialLoaded = row.loadedAtShow;
    PastLoadingScreen();
    for (int i = 0; i < row.closes; ++i) rig.ads.Close(true, -1, true);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Policy().RequireWatchAdsTimestamp(), rig.now + 30)
        << "a failed show starts the interval too";
    EXPECT_EQ(rig.MusicVolume(), 1.0f);
  }
}

// Unlike the placement points, a direct ShowInterstitial that is refused does not run its
// callback. A caller that must go on either way has to check CanShownInterstitialAd first or use a
// placement point.
TEST_F(AdPlacementPolicyTest, APacedShowTheIntervalRefusesShowsNothingAndCallsNobody) {
  rig.profile->SetCurrentLevel(5);
  rig.ads.LoadInterstitial();
  Policy().SetRequireWatchAdsTimestamp(rig.now + 10);
  int closed = 0;
  Policy().ShowInterstitial(Ads::PLACEMENT_INTERSTITIAL_PAUSE, Count(closed));
  PastLoadingScreen();
  EXPECT_EQ(rig.LoadingScreen(), nullptr);
  EXPECT_TRUE(rig.TakeCalls().empty());
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(rig.MusicVolume(), 1.0f);
}

// Earning the reward and answering are separate steps: the reward is only remembered, and the
// close delivers it as true or false. If nothing is loaded no close will come, so false is
// answered immediately.
TEST_F(AdPlacementPolicyTest,
       ARewardedAdReportsTheRewardOnceWhenItClosesWithoutLoadingScreenOrSilence) {
  struct Row {
    const char* name;
    bool loaded;
    bool rewarded;
    int closes;
    bool earned;
  };
  for (const Row& row :
       {Row{"watched to the end", true, true, 1, true}, Row{"skipped", true, false, 1, false},
        Row{"closed twice", true, true, 2, true},
        Row{"none loaded: false at once", false, false, 0, false}}) {
    SCOPED_TRACE(row.name);
    rig.ads.rewardedLoaded = row.loaded;
    std::vector<bool> answers;
    Policy().ShowRewardedAd(Ads::PLACEMENT_REWARDED_SHOP,
                            [&answers](bool earned) { answers.push_back(earned); });
    EXPECT_EQ(rig.LoadingScreen(), nullptr);
    EXPECT_EQ(rig.MusicVolume(), 1.0f);
    if (row.rewarded) rig.ads.Reward();
    // Checked between reward and close: a loaded ad has given no answer yet, while the row with
    // none loaded already has its single false.
    EXPECT_EQ(answers.size(), row.loaded ? 0u : 1u) << "the reward alone does not answer";
    for (int i = 0; i < row.closes; ++i) rig.ads.Close(false, -1, true);
    EXPECT_EQ(answers, std::vector<bool>{row.earned});
    EXPECT_EQ(rig.TakeCalls(), Strings{"ShowRewardedAd(rewarded_shop, preload)"});
  }
}

// The manager can outlive the policy, so its late callbacks must neither touch the destroyed
// policy nor run the game's continuation.
TEST_F(AdPlacementPolicyTest, CallbacksTheManagerDeliversAfterThePolicyIsGoneAreDropped) {
  rig.profile->SetCurrentLevel(5);
  rig.ads.LoadInterstitial();
  rig.ads.LoadRewarded();
  int ran = 0;
  rig.policy->PauseHome(Count(ran));
  PastLoadingScreen();
  rig.policy->ShowRewardedAd(Ads::PLACEMENT_REWARDED_GAME_OVER, [&ran](bool) { ++ran; });
  // Confirms that both shows are really pending; without it the final zero could simply mean that
  // nothing had been started.
  ASSERT_EQ(rig.ads.OpenShows(), 2u);
  rig.policy.reset();
  rig.ads.Close(true, 0);
  rig.ads.Close(true, 1);
  EXPECT_EQ(ran, 0);
}

// Level, interval and loaded state all hold back an interstitial request, whereas the level 1 row
// shows that a rewarded ad is requested even where interstitials are not.
TEST_F(AdPlacementPolicyTest, PreloadingAsksOnlyForWhatIsMissingAndAllowed) {
  struct Row {
    const char* name;
    int level;
    bool interstitialLoaded;
    bool rewardedLoaded;
    int64_t requireAt;  // the saved moment; now is 1000
    Strings calls;
  };
  const std::vector<Row> rows = {
      {"level 1: no interstitial yet", 1, false, false, 0, {"RequestRewardedAd(retry)"}},
      {"level 2, nothing loaded",
       2,
       false,
       false,
       0,
       {"RequestInterstitial(retry)", "RequestRewardedAd(retry)"}},
      {"both loaded", 2, true, true, 0, {}},
      {"inside the interval", 2, false, true, 1000, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    rig.profile->SetCurrentLevel(row.level);
    rig.ads.interstitialLoaded = row.interstitialLoaded;
    rig.ads.rewardedLoaded = row.rewardedLoaded;
    // In the last row the saved moment equals the clock, 1000, which still counts as inside the
    // interval because the comparison is strict.
    Policy().SetRequireWatchAdsTimestamp(row.requireAt);
    rig.TakeCalls();
    Policy().RequestInterstitial();
    Policy().RequestRewardedAd();
    EXPECT_EQ(rig.TakeCalls(), row.calls);
  }
}

// A delay of 0 makes the request within the call itself, with no frame run. With 0.5 s nothing is
// asked for at 0.4 s, and the request is there by 0.55 s.
TEST_F(AdPlacementPolicyTest, TheDelayedBannerRequestComesAtOnceOrAfterItsDelay) {
  Policy().StartRequestBanner(0);
  EXPECT_EQ(rig.TakeCalls(), Strings{"RequestBanner"});
  Policy().StartRequestBanner(0.5f);
  RunSeconds(0.4f);
  EXPECT_TRUE(rig.TakeCalls().empty());
  RunSeconds(0.15f);
  EXPECT_EQ(rig.TakeCalls(), Strings{"RequestBanner"});
}

// Removing ads suppresses only the banner here; the interstitial is still requested in both cases.
// The order of the calls is checked too, banner first.
TEST_F(AdPlacementPolicyTest, TheBootRequestsTheBannerUnlessAdsWereRemovedThenAnInterstitial) {
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "ads removed" : "ads on");
    rig.prefs->SetInt(Game::PlayerProfile::KEY_REMOVE_ADS, removed ? 1 : 0);
    rig.profile->SetCurrentLevel(3);
    rig.TakeCalls();
    Policy().InitializeGameAd();
    const Strings expected = removed ? Strings{"RequestInterstitial(retry)"}
                                     : Strings{"RequestBanner", "RequestInterstitial(retry)"};
    EXPECT_EQ(rig.TakeCalls(), expected);
  }
}

// The ad shown on opening the game is addressed by its own ad unit and bypasses the pacing: it
// shows inside the interval, without loading screen or muting, and asks for no preload.
TEST_F(AdPlacementPolicyTest, TheAppOpenInterstitialIsUnpacedSilentOfScreensAndAnswersOnce) {
  const std::string unit = "open-unit";
  EXPECT_FALSE(Policy().IsLoadInterstitialAd(unit));
  Policy().RequestIntersitial(unit);
  EXPECT_EQ(rig.TakeCalls(), Strings{"RequestInterstitial(open-unit, retry)"});
  rig.ads.LoadAdUnit(unit);
  ASSERT_TRUE(Policy().IsLoadInterstitialAd(unit));
  // Inside the interval: the app-open ad does not care.
  Policy().SetRequireWatchAdsTimestamp(rig.now + 100);
  std::vector<bool> answers;
  Policy().ShowInterstitial(unit, Ads::PLACEMENT_INTERSTITIAL_OPEN_GAME,
                            [&answers](bool shown) { answers.push_back(shown); });
  EXPECT_EQ(rig.TakeCalls(),
            Strings{"ShowInterstitialAd(open-unit, intersitial_open_game, no preload)"});
  EXPECT_EQ(rig.LoadingScreen(), nullptr);
  EXPECT_EQ(rig.MusicVolume(), 1.0f);
  rig.ads.Close(true);
  rig.ads.Close(true, -1, true);
  EXPECT_EQ(answers, std::vector<bool>{true});
  // The moment set before the show is unchanged, so closing this ad does not restart the interval
  // for the paced interstitials.
  EXPECT_EQ(Policy().RequireWatchAdsTimestamp(), rig.now + 100);
}

}  // namespace
