/*
 * Exercises the offer a player gets when a booster has run out: buying with coins, watching an ad
 * for coins, closing it, and the completion callback that ends it. Each test sets up the profile,
 * opens the offer through the flow, acts as the player on the scripted screens and ads, then reads
 * the profile, the recorded calls and two profile listeners. The callback must run once when an
 * offer ends, and not while its purchase screen or refusal message is still up.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/core/ResourceID.h"
#include "tests/src/flow/GameFlowFixture.h"

namespace flow_test {
namespace {

using Game::ResourceID;

class GameFlowBoosterOfferTest : public GameFlowFixture {
 protected:
  // The listeners join after the boot, so they hear nothing of what the boot does to the profile.
  void SetUp() override {
    BootToGameplay();
    Profile().RegisterProfileListener(&home);
    Profile().RegisterProfileListener(&purchase);
  }
  // The profile was given the addresses of fixture members, so they are taken back before the
  // members are destroyed.
  void TearDown() override {
    Profile().RemoveProfileListener(&home);
    Profile().RemoveProfileListener(&purchase);
  }
  // Opens the offer for `type`; `completed` counts its completions.
  void Offer(ResourceID type) {
    flow->ShowNotEnoughBooster(type, [this] { ++completed; });
  }

  RecordingProfileListener home, purchase;
  int completed = 0;
};

TEST_F(GameFlowBoosterOfferTest, TheOfferShowsPriceCountAndTheAdReward) {
  Profile().SetCoin(321);
  Profile().SetBoosterPrice(ResourceID::Hint, 150);
  Profile().SetRewardBuyBooster(ResourceID::Hint, 3);
  Offer(ResourceID::Hint);
  // The 3 and the 150 come from the two setters above and 321 is the balance; the ad's figures are
  // not set by this test.
  EXPECT_EQ(screens.calls.back(), "ShowPurchaseItem(321, Hint, x3, 150 coins, ad +100, 10 ads)");
  screens.ClosePurchase();
  // Closing without buying also completes the offer, and costs nothing.
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Profile().Coin(), 321);
}

// Buying with coins: exactly enough coins leave 0 and add the purchase count, and every
// screen that shows coins or boosters hears of both changes; too few coins show the refusal,
// whose close completes the offer.
TEST_F(GameFlowBoosterOfferTest, BuyingPaysWhenTheCoinsAreEnough) {
  struct Row {
    const char* name;
    int coins;
    bool bought;
  };
  // The rows sit around the price of 200: 200 leaves 0, 450 leaves 250, and 199 is refused.
  const Row rows[] = {
      {"exactly enough", 200, true}, {"more", 450, true}, {"one short", 199, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // One booted flow serves all rows, so what the last row recorded is cleared first. Assigning
    // an empty value keeps each listener's address, so its registration still holds.
    home = {};
    purchase = {};
    completed = 0;
    events.calls.clear();
    Profile().SetBoosterPrice(ResourceID::Undo, 200);
    Profile().SetRewardBuyBooster(ResourceID::Undo, 2);
    Profile().SetCountBooster(ResourceID::Undo, 0);
    Profile().SetCoin(row.coins);
    Offer(ResourceID::Undo);
    screens.Buy();
    if (row.bought) {
      EXPECT_EQ(completed, 1);
      EXPECT_EQ(Profile().Coin(), row.coins - 200);
      EXPECT_EQ(Profile().GetCountBooster(ResourceID::Undo), 2);
      for (RecordingProfileListener* screen : {&home, &purchase}) {
        // A one-element list means told exactly once; it also shows that the SetCoin of the set-up
        // reached no listener.
        EXPECT_EQ(screen->coins, std::vector<int>{row.coins - 200}) << "the coin change is told";
        ASSERT_EQ(screen->boosters.size(), 1u);
        EXPECT_EQ(screen->boosters[0], std::make_pair(ResourceID::Undo, 2));
      }
      // The order counts too: the coins going out are tracked before the boosters coming in. With
      // 450 coins the first call reads 450, 250.
      EXPECT_EQ(events.calls,
                (std::vector<std::string>{
                    fmt::format("TrackResourceEvent(decrease, Coin, not_enough_item, {}, {})",
                                row.coins, row.coins - 200),
                    "TrackResourceEvent(increase, Undo, not_enough_item, 0, 2)"}));
    } else {
      EXPECT_EQ(screens.calls.back(), "ShowMessage(Not enough Coin.\nLet buys coin!, OK)");
      EXPECT_EQ(completed, 0) << "the message is still up";
      screens.MessageOk();
      EXPECT_EQ(completed, 1);
      EXPECT_EQ(Profile().Coin(), row.coins);
      EXPECT_EQ(Profile().GetCountBooster(ResourceID::Undo), 0);
      EXPECT_TRUE(home.coins.empty());
      EXPECT_TRUE(events.calls.empty());
    }
  }
}

// The ad pays coins, not boosters, shows them on the reward screen, whose claim tells every
// coin screen, and the purchase screen stays open for the purchase.
TEST_F(GameFlowBoosterOfferTest, TheAdPaysCoinsAndKeepsTheOfferOpen) {
  Profile().SetCoin(40);
  Profile().SetBoosterPrice(ResourceID::Time, 120);
  Profile().SetCountBooster(ResourceID::Time, 0);
  ads.rewardedLoaded = true;
  Offer(ResourceID::Time);
  screens.PurchaseAd();
  ASSERT_EQ(ads.calls.back(), "ShowRewardedAd(rewarded_booster, preload)");
  ads.Reward();
  ads.Close(true);
  // 40 coins plus the ad's 100. The balance changes before the claim, while the listeners are told
  // only by the claim.
  EXPECT_EQ(Profile().Coin(), 140);
  EXPECT_EQ(Profile().GetCountBooster(ResourceID::Time), 0) << "coins, not boosters";
  EXPECT_EQ(screens.calls.back(), "ShowReward(Coin x100)");
  EXPECT_EQ(events.calls.back(), "TrackResourceEvent(increase, Coin, not_enough_item_ad, 40, 140)");
  EXPECT_TRUE(screens.IsShown(Game::IFlowScreens::Screen::PurchaseItem));
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(home.coins.empty()) << "told on the claim";
  screens.Claim();
  EXPECT_EQ(home.coins, std::vector<int>{140});
  EXPECT_EQ(purchase.coins, std::vector<int>{140});
  // Now the coins are enough.
  screens.Buy();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Profile().Coin(), 20);
  // The pack size is read back from the profile, as this test does not set one for Time.
  EXPECT_EQ(Profile().GetCountBooster(ResourceID::Time),
            Profile().GetRewardBuyBooster(ResourceID::Time));
}

// Two cases on one open offer: with no ad loaded none is asked for, and an ad closed with false,
// without a reward, leaves the 40 coins alone and shows no reward screen.
TEST_F(GameFlowBoosterOfferTest, TheAdPaysNothingWhenNoneIsLoadedOrItIsNotWatched) {
  Profile().SetCoin(40);
  Offer(ResourceID::Hint);
  screens.PurchaseAd();
  EXPECT_EQ(Calls(ads.calls, "ShowRewardedAd"), 0) << "nothing loaded: nothing happens";
  ads.rewardedLoaded = true;
  screens.PurchaseAd();
  ads.Close(false);
  EXPECT_EQ(Profile().Coin(), 40);
  EXPECT_EQ(screens.Count("ShowReward"), 0);
}

TEST_F(GameFlowBoosterOfferTest, AnOfferThatCannotBeShownCompletesAtOnce) {
  // With the purchase screen listed as missing there is nothing for the player to close, so the
  // flow itself has to run the callback, or whoever waits for it would never go on.
  screens.missing = {Game::IFlowScreens::Screen::PurchaseItem};
  Offer(ResourceID::Hint);
  EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace flow_test
