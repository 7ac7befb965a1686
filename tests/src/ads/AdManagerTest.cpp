/*
 * Drives the ad manager through loading, showing and closing full-screen ads against a scripted
 * network, and checks slot states, callbacks, events and the number of loads. A typical test makes
 * a manager, scripts the next load or show outcome, starts the action and steps frames until the
 * callback answers. Outcomes must be scripted before the request or show that uses them. Timing is
 * checked on the fixture's own clock, which moves only with Step, while the network's worker runs
 * on its own thread and is waited for. Much of the weight lies on notices that come twice, late or
 * not at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/src/ads/AdManagerFixture.h"

namespace ads_test {
namespace {

using sdk::AdFormat;
using sdk::LoadOutcome;
using sdk::ShowOutcome;
using Velmoth::GameOps::FullscreenAdState;
using Velmoth::GameOps::PollFullscreenAdErrorCode;

using AdManagerTest = AdManagerFixture;

// Two failures take the attempt count to 1 and then 2, and the successful third load sets it back
// to 0.
TEST_F(AdManagerTest, RetryAttemptCountsFailedLoadsInARowAndASuccessResetsIt) {
  Make();
  auto& slot = manager->DefaultInterstitialSlot();
  ads->ScriptLoad(AdFormat::Interstitial, LoadOutcome::Failure(3, "No fill."));
  ads->ScriptLoad(AdFormat::Interstitial, LoadOutcome::Failure(2, "Network error."));
  ads->ScriptLoad(AdFormat::Interstitial, LoadOutcome::Now());
  const std::pair<int, FullscreenAdState> expected[] = {{1, FullscreenAdState::LoadFailed},
                                                        {2, FullscreenAdState::LoadFailed},
                                                        {0, FullscreenAdState::Loaded}};
  for (const auto& [attempt, state] : expected) {
    // With false the slot is free again after a failure, so every pass starts one load of its own.
    // With true a waiting retry would hold the slot and the next request would be ignored.
    manager->RequestInterstitial(false);
    Settle();
    EXPECT_EQ(slot.RetryAttempt, attempt);
    EXPECT_EQ(slot.AdState, state);
  }
  EXPECT_EQ(events.Named("OnInterstitialAdFailedToLoad")[0],
            std::string("OnInterstitialAdFailedToLoad(") + kInterstitial + ",No fill.)");
  EXPECT_EQ(events.Named("OnInterstitialAdLoaded")[0],
            std::string("OnInterstitialAdLoaded(") + kInterstitial + "," + kGoogle + ")");
}

// The wait doubles with each failure in a row, 2, 4, 8, 16, 32, 64, and then stays at 64. Eight
// scripted failures cover the cap three times, and the ninth load succeeds and ends the series.
TEST_F(AdManagerTest, FailedLoadsRetryAfterTwoFourEightUpToSixtyFourSeconds) {
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    SCOPED_TRACE(sdk::ToString(format));
    Make();
    for (int i = 0; i < 8; ++i) ads->ScriptLoad(format, LoadOutcome::Failure(3, "No fill."));
    ads->ScriptLoad(format, LoadOutcome::Now());
    if (format == AdFormat::Interstitial)
      manager->RequestInterstitial(true);
    else
      manager->RequestRewardedAd(true);
    const double requestedAt = time;
    std::vector<double> at;
    size_t seen = Loads();
    // The first load goes out within the request itself, so only retries are collected below.
    ASSERT_EQ(seen, 1u);
    // The delays add up to 254 s, and 800 frames of half a second give 400 s, which leaves room
    // for each retry to be a little late.
    for (int i = 0; i < 800 && at.size() < 8; ++i) {
      Idle();
      Step(0.5);
      if (Loads() != seen) {
        seen = Loads();
        at.push_back(time);
      }
    }
    ASSERT_EQ(at.size(), 8u);
    const double delays[] = {2, 4, 8, 16, 32, 64, 64, 64};
    double previous = requestedAt;
    for (size_t i = 0; i < at.size(); ++i) {
      const double gap = at[i] - previous;
      // A retry may never be early, apart from rounding in the summed time. It may be up to 1 s
      // late, which is two of these frames.
      EXPECT_GE(gap, delays[i] - 1e-6) << "retry " << i + 1;
      EXPECT_LE(gap, delays[i] + 1.0) << "retry " << i + 1;
      previous = at[i];
    }
    // The eighth retry has only just been sent; settling lets its successful answer reach the
    // slot.
    Settle();
    EXPECT_EQ(ads->Dispatcher().Pending(), 0u);
    const auto& slot =
        format == AdFormat::Interstitial
            ? static_cast<Velmoth::GameOps::FullscreenAdInfo&>(manager->DefaultInterstitialSlot())
            : manager->RewardedSlot();
    EXPECT_EQ(slot.AdState, FullscreenAdState::Loaded);
    EXPECT_EQ(slot.RetryAttempt, 0);
  }
}

TEST_F(AdManagerTest, AppOpenLoadFailuresAreNotRetried) {
  Make();
  ads->ScriptLoad(AdFormat::AppOpen, LoadOutcome::Failure(3, "No fill."));
  manager->RequestOpenAd(true);
  Settle();
  const size_t loads = Loads();
  // 30 s is well past the 2 s after which the other formats make their first retry.
  for (int i = 0; i < 30; ++i) Step(1);
  EXPECT_EQ(Loads(), loads);
  EXPECT_EQ(events.Count("OnOpenAdFailedToLoad"), 1u);
}

// A slot that is loaded or still loading turns down a second request with a message and sends
// nothing to the network, even when that request asks for retries.
TEST_F(AdManagerTest, ALoadRequestForALoadedOrLoadingSlotLeavesItAsItIs) {
  struct Row {
    const char* name;
    LoadOutcome first;
    const char* message;
  };
  const Row rows[] = {
      {"loaded", LoadOutcome::Now(), "Use last interstitial ad response!"},
      {"loading", {LoadOutcome::Kind::Never}, "Waiting for last interstitial ad response!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Make();
    ads->ScriptLoad(AdFormat::Interstitial, row.first);
    manager->RequestInterstitial(false);
    Settle();
    const size_t loads = Loads();
    engine::LogCapture capture;
    manager->RequestInterstitial(true);
    Settle();
    EXPECT_TRUE(capture.Contains(row.message));
    EXPECT_EQ(Loads(), loads);
  }
  Make();
  LoadRewarded();
  engine::LogCapture capture;
  manager->RequestRewardedAd(false);
  EXPECT_TRUE(capture.Contains("Use last rewarded ad response!"));
}

// Between a failure and its retry the slot is neither loading nor loaded, yet its routine still
// owns it. A request made then is dropped without a log line, and the retry goes ahead as planned.
TEST_F(AdManagerTest, ALoadRequestWhileTheSlotsLoadRoutineWaitsDoesNothing) {
  Make();
  ads->ScriptLoad(AdFormat::Interstitial, LoadOutcome::Failure(3, "No fill."));
  manager->RequestInterstitial(true);
  Settle();  // failed; the retry now waits 2 s
  ASSERT_EQ(Loads(), 1u);
  engine::LogCapture capture;
  manager->RequestInterstitial(true);
  manager->RequestInterstitial(false);
  EXPECT_TRUE(capture.Lines().empty());
  // 3 s of frames carry the waiting routine past its 2 s delay. The two loads counted afterwards
  // are the failed one and its retry.
  for (int i = 0; i < 30; ++i) {
    Idle();
    Step(0.1);
  }
  Settle();
  EXPECT_EQ(Loads(), 2u);
  EXPECT_TRUE(manager->IsInterstitialAdLoaded());
}

// After a show, the slot holds back its next load until the shown ad's revenue notice arrives, so
// that the new ad does not take its place too early. Without a notice the wait runs out.
TEST_F(AdManagerTest, TheNextLoadAfterAShowWaitsForTheRevenueNoticeOrFiveSeconds) {
  for (bool paid : {true, false}) {
    SCOPED_TRACE(paid ? "revenue notice" : "no revenue notice");
    Make(Settings({{"paid_rate", paid ? 1 : 0}}));
    LoadInterstitial();
    const size_t before = Loads();
    engine::LogCapture capture;
    std::optional<bool> shown;
    manager->ShowInterstitial(
        "level_end", [&](bool r) { shown = r; }, false);
    const double shownAt = time;
    // The request is made straight after the show, before the notice can have been handled, so it
    // has to wait.
    manager->RequestInterstitial(true);
    EXPECT_TRUE(capture.Contains("Wait for interstitial ad paid event!"));
    // Quarter-second frames keep the measured wait close to the real one, and 100 of them go far
    // beyond the 5 s limit.
    ASSERT_TRUE(StepUntil([&] { return Loads() > before; }, 100, 0.25));
    EXPECT_TRUE(shown.value_or(false));
    const double waited = time - shownAt;
    if (paid) {
      EXPECT_LT(waited, 1.0);
    } else {
      // The expiry is kept in whole Unix seconds: 5 s after the show's second began.
      EXPECT_GT(waited, 4.0);
      EXPECT_LT(waited, 5.5);
    }
  }
}

// On a muted device an ad plays if its adapter is Google's or Facebook's, or if the device was
// already muted when the ad was loaded. The same other adapter is skipped when loaded with sound
// and plays when loaded muted, so the mute state at load time has to be kept with the slot.
TEST_F(AdManagerTest, OnAMutedDeviceOnlyGoogleFacebookOrMutedAdsPlay) {
  struct Row {
    const char* name;
    bool mutedAtLoad;
    bool mutedAtShow;
    const char* adapter;
    bool plays;
  };
  const Row rows[] = {
      {"google with sound on a muted device", false, true, kGoogle, true},
      {"facebook with sound", false, true, "com.facebook.ads.mediation.FacebookAdapter", true},
      {"another network with sound", false, true, kOther, false},
      {"another network loaded muted", true, true, kOther, true},
      {"another network, device not muted", false, false, kOther, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Make();
    app.Muted = row.mutedAtLoad;
    LoadInterstitial(row.adapter);
    // The mute answer changes between load and show, so the two moments are tested apart.
    app.Muted = row.mutedAtShow;
    app.InputActive.clear();
    engine::LogCapture capture;
    std::optional<bool> result;
    manager->ShowInterstitial(
        "p", [&](bool r) { result = r; }, false);
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }, 50));
    EXPECT_EQ(*result, row.plays);
    EXPECT_EQ(capture.Contains(
                  "Device is muted and interstitial ad has sound on. This interstitial is ignore!"),
              !row.plays);
    // A skipped ad is used up as well, so the slot needs a new load before it can show again.
    EXPECT_EQ(manager->DefaultInterstitialSlot().AdState, FullscreenAdState::Used);
    // Input is switched off and given back exactly once, even when the ad is skipped.
    EXPECT_EQ(app.InputActive, (std::vector<bool>{false, true}));
    // The network gets the mute state of the moment of the show, not that of the load.
    EXPECT_EQ(ads->ApplicationMuted(), row.mutedAtShow);
    // A skipped ad never reaches the network, so it leaves no show record.
    EXPECT_EQ(log->Recent("mobile_ads", "show").size(), row.plays ? 1u : 0u);
  }
}

// An id without a slot is answered on the spot and creates no slot. The show asks for a preload
// too, yet no load may be sent.
TEST_F(AdManagerTest, UnknownAdUnitIdsAnswerFalseAndNotRequestedAtOnce) {
  Make();
  std::optional<bool> shown;
  manager->ShowInterstitialAd(
      "unknown", "p", [&](bool r) { shown = r; }, true);
  EXPECT_EQ(shown, std::optional<bool>(false));
  for (int kind = 0; kind < 2; ++kind) {
    std::optional<std::pair<bool, PollFullscreenAdErrorCode>> got;
    auto cb = [&](bool loaded, PollFullscreenAdErrorCode code) { got = {loaded, code}; };
    app.StartRoutine(kind == 0 ? manager->WaitForInterstitialAdLoadedAndCallback("unknown", cb, 3)
                               : manager->WaitForRewardedAdLoadedAndCallback("unknown", cb, 3));
    // No frame has run since StartRoutine, so the routine must give its answer on its first run
    // and not spend the 3 s timeout.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::make_pair(false, PollFullscreenAdErrorCode::NotRequested));
  }
  EXPECT_FALSE(manager->IsInterstitialAdReady("unknown"));
  EXPECT_FALSE(manager->CheckInterstitialAdLoaded("unknown"));
  EXPECT_FALSE(manager->CheckInterstitialAdFailedToLoad("unknown"));
  EXPECT_EQ(Loads(), 0u);
}

// The wait polls the slot until its load has ended. A finished load answers at once, good or bad,
// and only a load that is still open uses up the 3 s.
TEST_F(AdManagerTest, WaitingForALoadEndsWhenItEndsOrAtTheTimeout) {
  struct Row {
    const char* name;
    LoadOutcome outcome;
    bool loaded;
    PollFullscreenAdErrorCode code;
    double after;  // seconds of waiting before the answer
  };
  const Row rows[] = {
      {"stays loading", {LoadOutcome::Kind::Never}, false, PollFullscreenAdErrorCode::Timeout, 3},
      {"failed", LoadOutcome::Failure(3, "No fill."), false, PollFullscreenAdErrorCode::Failed, 0},
      {"loaded", LoadOutcome::Now(), true, PollFullscreenAdErrorCode::Success, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Make();
    ads->ScriptLoad(AdFormat::Interstitial, row.outcome);
    manager->RequestInterstitial(false);
    // Settling first means that the failed and loaded rows have their answer before the wait
    // starts, hence their expected delay of 0.
    Settle();
    std::optional<std::pair<bool, PollFullscreenAdErrorCode>> got;
    const double start = time;
    app.StartRoutine(manager->WaitForInterstitialAdLoadedAndCallback(
        [&](bool loaded, PollFullscreenAdErrorCode code) {
          got = {loaded, code};
        },
        3));
    ASSERT_TRUE(StepUntil([&] { return got.has_value(); }, 100, 0.1));
    EXPECT_EQ(*got, std::make_pair(row.loaded, row.code));
    // Frames are 0.1 s long, so the tolerance of 0.15 allows for an answer one frame late.
    EXPECT_NEAR(time - start, row.after, 0.15);
  }
}

// The order is part of the contract: the reward is granted, then the close callback runs, and only
// then is the next ad requested. The close callback records the loads made since the show, and
// "loads 0" proves that the preload had not started.
TEST_F(AdManagerTest, ARewardedAdClosedAfterTheRewardRewardsFirstThenPreloads) {
  Make();
  LoadRewarded();
  std::vector<std::string> order;
  // The reward may be granted from the network's thread, so the list is guarded both while it is
  // filled and when it is read.
  std::mutex m;
  const size_t before = Loads();
  manager->ShowRewardedAd(
      "revive",
      [&](const std::string& type, double amount) {
        std::lock_guard lock(m);
        order.push_back(fmt::format("reward {} {}", type, amount));
      },
      [&](bool result) {
        std::lock_guard lock(m);
        order.push_back(fmt::format("closed {} loads {}", result, Loads() - before));
      },
      true);
  // The preload is the last step of the flow, so waiting for it means both callbacks have run.
  ASSERT_TRUE(StepUntil([&] { return Loads() > before; }, 100));
  std::lock_guard lock(m);
  EXPECT_EQ(order, (std::vector<std::string>{"reward coins 10", "closed true loads 0"}));
  EXPECT_EQ(events.Named("OnRewardedAdShow")[0],
            std::string("OnRewardedAdShow(revive,") + kRewarded + "," + kGoogle + ")");
  EXPECT_EQ(events.Named("OnRewardedAdImpression")[0],
            std::string("OnRewardedAdImpression(revive,") + kRewarded + "," + kGoogle + ",-1)");
  EXPECT_EQ(events.Count("OnRewardedAdClosed"), 1u);
  EXPECT_EQ(events.Count("OnRewardedAdPaid"), 1u);
}

// A failed show must still complete the whole flow: the callback gets false, the playing flag is
// cleared and the input comes back. Otherwise the game would stay blocked behind an ad that never
// appeared.
TEST_F(AdManagerTest, AnInterstitialThatFailsToShowEndsItsWaitAsNotShown) {
  Make();
  LoadInterstitial();
  ads->ScriptShow(AdFormat::Interstitial, ShowOutcome::FailToShow);
  app.InputActive.clear();
  std::optional<bool> result;
  const size_t before = Loads();
  manager->ShowInterstitial(
      "p", [&](bool r) { result = r; }, true);
  ASSERT_TRUE(StepUntil([&] { return result.has_value(); }, 20));
  EXPECT_FALSE(*result);
  EXPECT_FALSE(manager->IsPlayingFullscreenlAds());
  EXPECT_EQ(app.InputActive, (std::vector<bool>{false, true}));
  Settle();
  EXPECT_EQ(Loads(), before) << "an ad that was not shown asks for no preload";
}

// The close callback is held back for a short time after the close notice so that a reward on its
// way can still arrive. The reward count is copied inside the callback, which shows that the
// reward came first and not merely at some point.
TEST_F(AdManagerTest, ARewardThatArrivesShortlyAfterTheCloseStillCounts) {
  Make();
  LoadRewarded();
  ads->ScriptShow(AdFormat::Rewarded, ShowOutcome::RewardAfterClose);
  std::atomic<int> rewards{0};
  std::optional<int> rewardsAtClose;
  manager->ShowRewardedAd(
      "p", [&](const std::string&, double) { ++rewards; },
      [&](bool result) {
        EXPECT_TRUE(result);
        rewardsAtClose = rewards.load();
      },
      false);
  ASSERT_TRUE(StepUntil([&] { return rewardsAtClose.has_value(); }, 30));
  EXPECT_EQ(*rewardsAtClose, 1);
}

TEST_F(AdManagerTest, ARewardLaterThanTheWaitAfterTheCloseIsNotCounted) {
  Make();
  LoadRewarded();
  // NeverClose keeps the network from sending its own close and reward, so the test decides when
  // each of them comes.
  ads->ScriptShow(AdFormat::Rewarded, ShowOutcome::NeverClose);
  std::atomic<int> rewards{0};
  std::optional<bool> closed;
  manager->ShowRewardedAd(
      "p", [&](const std::string&, double) { ++rewards; }, [&](bool result) { closed = result; },
      false);
  Settle();
  ads->LastShown(AdFormat::Rewarded)->ScriptedClose();
  const double closedAt = time;
  ASSERT_TRUE(StepUntil([&] { return closed.has_value(); }, 30));
  // The result says that the ad was shown, not that a reward was earned: it is true here with no
  // reward at all.
  EXPECT_TRUE(*closed);
  EXPECT_GE(time - closedAt, Manager::kLateRewardWaitSeconds);
  // The callback has run by now, so the show is over and this reward must be dropped.
  ads->LastShown(AdFormat::Rewarded)->ScriptedReward();
  Settle();
  EXPECT_EQ(rewards, 0);
}

// Networks may repeat a notice. The first close ends the flow and the first reward is the one that
// counts; repeats must not run a callback or report a close again.
TEST_F(AdManagerTest, DuplicateClosesAndRewardsRunTheFlowOnceAndGrantOnce) {
  for (ShowOutcome outcome : {ShowOutcome::DuplicateClose, ShowOutcome::DuplicateReward}) {
    SCOPED_TRACE(sdk::ToString(outcome));
    Make();
    LoadRewarded();
    ads->ScriptShow(AdFormat::Rewarded, outcome);
    std::atomic<int> rewards{0};
    int closed = 0;
    manager->ShowRewardedAd(
        "p", [&](const std::string&, double) { ++rewards; }, [&](bool) { ++closed; }, false);
    // All 30 frames are run instead of stopping at the first callback, so that a second one has
    // time to show up.
    for (int i = 0; i < 30; ++i) Settle(1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(events.Count("OnRewardedAdClosed"), 1u);
  }
  Make();
  LoadInterstitial();
  ads->ScriptShow(AdFormat::Interstitial, ShowOutcome::DuplicateClose);
  int closed = 0;
  manager->ShowInterstitial(
      "p", [&](bool) { ++closed; }, false);
  for (int i = 0; i < 30; ++i) Settle(1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(events.Count("OnInterstitialAdClosed"), 1u);
}

// Without an upper bound on the wait, a lost close notice would leave the input off and the
// playing flag set for good. The bound ends the show, and from then on its notices have no effect.
TEST_F(AdManagerTest, AShowThatNeverClosesEndsAfterABoundedWaitAndItsLateNoticesAreIgnored) {
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    SCOPED_TRACE(sdk::ToString(format));
    Make();
    std::atomic<int> rewards{0};
    std::optional<bool> result;
    if (format == AdFormat::Interstitial) {
      LoadInterstitial();
      ads->ScriptShow(format, ShowOutcome::NeverClose);
      manager->ShowInterstitial(
          "p", [&](bool r) { result = r; }, false);
    } else {
      LoadRewarded();
      ads->ScriptShow(format, ShowOutcome::NeverClose);
      manager->ShowRewardedAd(
          "p", [&](const std::string&, double) { ++rewards; }, [&](bool r) { result = r; }, false);
    }
    const double start = time;
    // Whole seconds per frame let the long timeout pass in few steps.
    ASSERT_TRUE(StepUntil([&] { return result.has_value(); }, 200, 1.0));
    // An ad that timed out had still opened, so it counts as shown.
    EXPECT_TRUE(*result);
    EXPECT_GE(time - start, Manager::kShowAnswerTimeoutSeconds);
    EXPECT_FALSE(manager->IsPlayingFullscreenlAds());
    EXPECT_EQ(app.InputActive.back(), true);
    // The network wakes up at last.
    ads->LastShown(format)->ScriptedReward();
    ads->LastShown(format)->ScriptedClose();
    Settle();
    EXPECT_EQ(rewards, 0);
    // The close event belongs to a close notice in time; neither the timeout nor the late notice
    // reports one.
    EXPECT_EQ(events.Count("OnInterstitialAdClosed") + events.Count("OnRewardedAdClosed"), 0u);
  }
}

// Notices must be tied to the ad that sent them. The first show times out, a second one opens, and
// then the first ad sends its reward and close, which must neither pay out nor end the second
// show.
TEST_F(AdManagerTest, ALateRewardOfAnEarlierAdNeverReachesTheNextShow) {
  Make();
  LoadRewarded();
  ads->ScriptShow(AdFormat::Rewarded, ShowOutcome::NeverClose);
  std::atomic<int> firstRewards{0}, secondRewards{0};
  std::optional<bool> first;
  manager->ShowRewardedAd(
      "a", [&](const std::string&, double) { ++firstRewards; }, [&](bool r) { first = r; }, false);
  ASSERT_TRUE(StepUntil([&] { return first.has_value(); }, 200, 1.0));
  // The handle is kept now because LastShown will give the second ad once that one is shown.
  auto earlier = ads->LastShown(AdFormat::Rewarded);
  LoadRewarded();
  ads->ScriptShow(AdFormat::Rewarded, ShowOutcome::NeverClose);
  manager->ShowRewardedAd(
      "b", [&](const std::string&, double) { ++secondRewards; }, [](bool) {}, false);
  Settle();
  earlier->ScriptedReward();
  earlier->ScriptedClose();
  Settle();
  EXPECT_EQ(firstRewards, 0);
  EXPECT_EQ(secondRewards, 0);
  EXPECT_TRUE(manager->IsPlayingFullscreenlAds()) << "the second show is still on screen";
}

// One manager goes through the whole series, so state left over by a show, such as a granted flag
// or a pending close, would spoil the count of the next one.
TEST_F(AdManagerTest, NoRewardCountsTwiceOverAStormOfDuplicateLateAndMissingNotices) {
  struct Row {
    ShowOutcome outcome;
    int rewards;
  };
  // Seven rows pay one reward and three pay none, which gives the total of 7 checked at the end.
  const Row storm[] = {
      {ShowOutcome::Watch, 1},
      {ShowOutcome::DuplicateReward, 1},
      {ShowOutcome::DuplicateClose, 1},
      {ShowOutcome::RewardAfterClose, 1},
      {ShowOutcome::CloseEarly, 0},
      {ShowOutcome::FailToShow, 0},
      {ShowOutcome::NeverClose, 0},
      {ShowOutcome::DuplicateReward, 1},
      {ShowOutcome::RewardAfterClose, 1},
      {ShowOutcome::Watch, 1},
  };
  Make();
  int total = 0;
  for (const Row& row : storm) {
    SCOPED_TRACE(sdk::ToString(row.outcome));
    LoadRewarded();
    ads->ScriptShow(AdFormat::Rewarded, row.outcome);
    std::atomic<int> rewards{0};
    int closed = 0;
    manager->ShowRewardedAd(
        "storm", [&](const std::string&, double) { ++rewards; }, [&](bool) { ++closed; }, false);
    // The limit of 200 s is there for NeverClose, which ends only by the show timeout; the other
    // rows end much sooner.
    ASSERT_TRUE(StepUntil([&] { return closed > 0; }, 200, 1.0));
    // The rest of this show's notices, if any were still on their way.
    for (int i = 0; i < 3; ++i) Settle(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewards, row.rewards);
    total += rewards;
  }
  EXPECT_EQ(total, 7);
}

// An app-open show is reported with the placement passed to ShowOpenAd, at its start and at its
// close, and asks for one preload when it is over.
TEST_F(AdManagerTest, AppOpenShowsReportTheirOwnPlacementAtTheStartAndTheClose) {
  Make();
  ads->ScriptLoad(AdFormat::AppOpen, LoadOutcome::Now());
  manager->RequestOpenAd(false);
  Settle();
  ASSERT_TRUE(manager->IsOpenAdLoaded());
  std::optional<bool> result;
  const size_t before = Loads();
  manager->ShowOpenAd(
      "app_open", [&](bool r) { result = r; }, true);
  ASSERT_TRUE(StepUntil([&] { return result.has_value(); }, 30));
  EXPECT_TRUE(*result);
  Settle();
  // The opening notice itself carries the (unset) app-open placement, and comes on the
  // worker in any order with the show's own report.
  const auto shows = events.Named("OnOpenAdShow");
  // Two reports are expected: the one from the opening notice and the one from the show itself.
  // The search below looks for the second wherever it stands.
  EXPECT_EQ(shows.size(), 2u);
  EXPECT_NE(std::find(shows.begin(), shows.end(),
                      std::string("OnOpenAdShow(app_open,") + kOpen + "," + kGoogle + ")"),
            shows.end());
  EXPECT_EQ(events.Named("OnOpenAdClosed"),
            (std::vector<std::string>{std::string("OnOpenAdClosed(app_open,") + kOpen + ")"}));
  EXPECT_EQ(Loads(), before + 1);
}

// Changing the unit id moves the slot to the new key along with the ad it holds. The old id no
// longer finds it, and the load count stays at 1 because nothing is fetched again.
TEST_F(AdManagerTest, ReKeyingASlotMovesItToTheNewIdWithItsState) {
  Make();
  LoadInterstitial();
  manager->RefreshInterstitialConfigs("new-unit");
  manager->RefreshInterstitialConfigs("");
  EXPECT_EQ(manager->InterstitialAdId(), "new-unit");
  EXPECT_TRUE(manager->CheckInterstitialAdLoaded("new-unit"));
  EXPECT_FALSE(manager->CheckInterstitialAdLoaded(kInterstitial));
  EXPECT_EQ(Loads(), 1u);
}

TEST_F(AdManagerTest, ShowingWithNothingLoadedAnswersFalseAndGivesTheInputBack) {
  Make();
  engine::LogCapture capture;
  std::optional<bool> result;
  manager->ShowInterstitial(
      "p", [&](bool r) { result = r; }, true);
  // The answer comes within the call, with no frame in between. The input is still switched off
  // and on again, so the caller sees the same pair as for a real show.
  EXPECT_EQ(result, std::optional<bool>(false));
  EXPECT_TRUE(capture.Contains("FullscreenAd is not loaded yet!"));
  EXPECT_EQ(app.InputActive, (std::vector<bool>{false, true}));
}

TEST_F(AdManagerTest, SlotEdgeCases) {
  Make();
  // The app-open slot names its adapter "null" while it holds no ad.
  EXPECT_EQ(manager->OpenSlot().MediationAdapterClassName(), "null");
  EXPECT_EQ(manager->DefaultInterstitialSlot().MediationAdapterClassName(), "");

  // An answer with neither an ad nor an error counts as loaded, with nothing to show.
  ads->ScriptLoad(AdFormat::Interstitial, {LoadOutcome::Kind::Empty, 0, "", "", 0});
  manager->RequestInterstitial(false);
  Settle();
  // Loaded describes the state of the slot and HasAd the ad in it; this is the case where they
  // differ, so code that shows an ad cannot rely on the state alone.
  EXPECT_TRUE(manager->IsInterstitialAdLoaded());
  EXPECT_FALSE(manager->DefaultInterstitialSlot().HasAd());
  std::optional<bool> result;
  manager->ShowInterstitial(
      "p", [&](bool r) { result = r; }, false);
  // The show has to end by itself here, since no ad exists that could send a close notice.
  ASSERT_TRUE(StepUntil([&] { return result.has_value(); }, 5));
  EXPECT_FALSE(*result);
  EXPECT_FALSE(manager->IsPlayingFullscreenlAds());
  EXPECT_TRUE(log->Recent("mobile_ads", "show").empty());

  // A rewarded ad that fails to show is reported once, with the show's placement.
  LoadRewarded();
  ads->ScriptShow(AdFormat::Rewarded, ShowOutcome::FailToShow);
  std::optional<bool> closed;
  manager->ShowRewardedAd(
      "shop", [](const std::string&, double) {}, [&](bool r) { closed = r; }, false);
  ASSERT_TRUE(StepUntil([&] { return closed.has_value(); }, 10));
  // The comparison is with the whole list, so a second report of the same failure would break it.
  EXPECT_EQ(events.Named("OnRewardedAdFailedToShow"),
            (std::vector<std::string>{std::string("OnRewardedAdFailedToShow(shop,") + kRewarded +
                                      "," + kGoogle + ")"}));
  EXPECT_FALSE(manager->IsPlayingFullscreenlAds());
}

TEST_F(AdManagerTest, TestDevicesGoToTheRequestConfiguration) {
  Make();
  manager->SetTestDevices({"A", "", "B"});
  // The list arrives with the same entries in the same order as it was given.
  EXPECT_EQ(ads->GetRequestConfiguration().TestDeviceIds, (std::vector<std::string>{"A", "", "B"}));
}

}  // namespace
}  // namespace ads_test
