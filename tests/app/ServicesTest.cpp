/*
 * Pins down two app services that do no real work: one refuses ads, the other answers a booster
 * request with a log line. The tests count callback runs, since the ad calls differ there: the
 * interstitial's callback stays unrun, while the rewarded one runs once with false.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/AbsentAdPlacements.h"
#include "app/LaterBoosterOffer.h"
#include "engine/core/Log.h"
#include "src/core/C.h"

namespace {

TEST(AbsentAdPlacementsTest, NothingIsEverLoadedOrShown) {
  Game::AbsentAdPlacements ads;
  ads.RequestInterstitial();
  ads.RequestRewardedAd();
  ads.StartRequestBanner(0);
  for (int condition : {0, 1, Game::C::AdsConfig::AdsGameOverCondition, 1000}) {
    SCOPED_TRACE(condition);
    EXPECT_FALSE(ads.CanShownInterstitialAd(condition));
  }
  EXPECT_FALSE(ads.IsRewardedAdLoaded());
  EXPECT_EQ(ads.GetAdRemaining(), 0);
  int closed = 0;
  ads.ShowInterstitial("intersitial_pause", [&] { ++closed; });
  EXPECT_EQ(closed, 0) << "an interstitial that is not allowed never calls back";
  int calls = 0;
  // Starts as true so that the callback has to overwrite it; a starting false would pass the check
  // below even if the result were not delivered.
  bool paid = true;
  ads.ShowRewardedAd("rewarded_game_over", [&](bool earned) {
    ++calls;
    paid = earned;
  });
  EXPECT_EQ(calls, 1) << "a rewarded ad asked for anyway reports at once";
  EXPECT_FALSE(paid) << "and pays nothing";
}

TEST(LaterBoosterOfferTest, SaysTheOfferComesLaterAndCompletesAtOnce) {
  Game::LaterBoosterOffer offer;
  engine::LogCapture log;
  int completed = 0;
  offer.ShowNotEnoughBooster(Game::ResourceID::Undo, [&] { ++completed; });
  EXPECT_EQ(completed, 1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("Undo"), std::string::npos);
  EXPECT_NE(log.Lines()[0].find("later"), std::string::npos);
}

}  // namespace
