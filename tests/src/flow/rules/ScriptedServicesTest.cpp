// The scripted services later tests drive play with keep the promises of the interfaces
// they stand in for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/flow/rules/ProfileFixture.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedBoosterOffer.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace {

using Game::ResourceID;
using testing_support::ScriptedAdPlacements;
using testing_support::ScriptedBoosterOffer;

// The profile from the base fixture is what the booster offer test pays from; the other tests
// build their service alone.
class ScriptedServicesTest : public rulestest::ProfileFixture {};

TEST_F(ScriptedServicesTest, RewardedAdClosesOnceWithWhetherItPaid) {
  struct Row {
    const char* name;
    ScriptedAdPlacements::Rewarded outcome;
    bool earned;
    size_t shown;
  };
  for (const Row& row : {Row{"pays", ScriptedAdPlacements::Rewarded::Pays, true, 1},
                         Row{"skipped", ScriptedAdPlacements::Rewarded::Skipped, false, 1},
                         Row{"fails", ScriptedAdPlacements::Rewarded::FailsToShow, false, 0}}) {
    SCOPED_TRACE(row.name);
    ScriptedAdPlacements ads;
    ads.rewarded = row.outcome;
    // Holding the callbacks opens a gap between showing and closing, so the test can see that
    // nothing is reported early.
    ads.holdCallbacks = true;
    std::vector<bool> closes;
    ads.ShowRewardedAd("rewarded_game_over", [&](bool earned) { closes.push_back(earned); });
    EXPECT_TRUE(closes.empty()) << "held until the ad closes";
    ads.FinishAds();
    // The second call must find nothing left to close, otherwise `closes` would hold two entries.
    ads.FinishAds();
    EXPECT_EQ(closes, std::vector<bool>{row.earned});
    EXPECT_EQ(ads.shown.size(), row.shown);
  }
}

TEST_F(ScriptedServicesTest, InterstitialFollowsItsConditions) {
  ScriptedAdPlacements ads;
  // The argument acts as a minimum level: at level 4 a minimum of 2 passes and 5 does not.
  ads.level = 4;
  EXPECT_TRUE(ads.CanShownInterstitialAd(2));
  EXPECT_FALSE(ads.CanShownInterstitialAd(5));
  int closed = 0;
  ads.ShowInterstitial("intersitial_level_complete", [&] { ++closed; });
  EXPECT_EQ(closed, 1);
  // An ad that is not loaded still runs the callback, so a caller waiting for the close can go on.
  ads.interstitialLoaded = false;
  EXPECT_FALSE(ads.CanShownInterstitialAd(2));
  ads.ShowInterstitial("intersitial_pause", [&] { ++closed; });
  EXPECT_EQ(closed, 2) << "a failed show still closes";
  // The ad is still unloaded here, so this also shows that a pacing refusal comes before the
  // failed show, which would have called back.
  ads.pacingAllows = false;
  ads.ShowInterstitial("intersitial_pause", [&] { ++closed; });
  EXPECT_EQ(closed, 2) << "refused by the pacing: no callback";
  ads.StartRequestBanner(0.5f);
  EXPECT_EQ(ads.shown, std::vector<std::string>{"intersitial_level_complete"});
  EXPECT_EQ(ads.calls.back(), "StartRequestBanner(0.5)");
}

TEST_F(ScriptedServicesTest, OfferBuysOneBoosterAfterItsCallback) {
  ScriptedBoosterOffer offer(profile.get());
  offer.price = 300;
  profile->SetCoin(300);
  profile->SetCountBooster(ResourceID::Hint, 0);
  // Starts at a value that cannot pass for the expected 0 if the callback is not run.
  int countAtCallback = -99;
  offer.ShowNotEnoughBooster(ResourceID::Hint,
                             [&] { countAtCallback = profile->GetCountBooster(ResourceID::Hint); });
  // The callback runs before the purchase: it reads 0, and the booster is there once the call has
  // returned.
  EXPECT_EQ(countAtCallback, 0);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 1);
  EXPECT_EQ(profile->Coin(), 0);

  offer.choice = ScriptedBoosterOffer::Choice::Closes;
  offer.holdCallbacks = true;
  bool done = false;
  offer.ShowNotEnoughBooster(ResourceID::Undo, [&] { done = true; });
  EXPECT_FALSE(done);
  offer.Finish();
  EXPECT_TRUE(done);
  // This test sets no Undo count, so 4 is what the profile began with, unchanged by an offer that
  // just closes.
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Undo), 4);
  EXPECT_EQ(offer.calls,
            (std::vector<std::string>{"ShowNotEnoughBooster(Hint)", "ShowNotEnoughBooster(Undo)"}));
}

TEST_F(ScriptedServicesTest, GameStartResetsTheSessionTheEndReports) {
  testing_support::ScriptedGameplayEvents events;
  // Dirties the session first, since a reset of an untouched one would prove nothing.
  events.GameSession().HintUsed = 5;
  events.TrackGameStart(4, "home");
  EXPECT_EQ(events.GameSession(), Game::TrackGameSessionData{});
  events.GameSession().Level = 4;
  events.GameSession().UndoUsed = 1;
  events.TrackGameEnd("no_more_move");
  ASSERT_EQ(events.endedSessions.size(), 1u);
  EXPECT_EQ(events.endedSessions[0].Level, 4);
  EXPECT_EQ(events.endedSessions[0].UndoUsed, 1);
  EXPECT_EQ(events.calls,
            (std::vector<std::string>{"TrackGameStart(4, home)", "TrackGameEnd(no_more_move)"}));
}

}  // namespace
