/*
 * Follows shop purchases from the tap to the grant, with recorders in place of the store, ads,
 * screens and tracking, so that a test can compare their calls as text. A purchase starts at the
 * shop or piggy screen, or directly with BuyProduct, and the test then plays the store's answer by
 * a report, a failure or a deferral. Two rules run through the tests: a grant is saved together
 * with its transaction id before the store is answered, and an id already granted is answered
 * again but grants nothing. Restart followed by Load plays the next run of the game on the same
 * saved data.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "src/util/DateText.h"
#include "tests/src/shop/ShopFixture.h"
#include "tests/src/shop/ShopTables.h"

namespace shoptest {
namespace {

using Game::IAPData;
using Game::PurchaseType;
using Game::ResourceID;

// The store entries of the test tables, in the order in which the shop registers them. The free,
// ad and coin entries are not sold by the store and so are absent.
const std::vector<std::string> kStoreIds = {"test.coins", "test.offer", "test.pack", "test.piggy",
                                            "test.piggy_big"};

// Records the profile's broadcasts in order.
class BroadcastRecorder : public Game::IProfileListener {
 public:
  std::vector<std::string> calls;
  void OnCoinChanged(int coin) override { calls.push_back(fmt::format("Coin={}", coin)); }
  void OnBoosterChanged(ResourceID type, int count) override {
    calls.push_back(fmt::format("{}={}", Game::ToString(type), count));
  }
};

class IAPManagerTest : public ShopFixture {
 protected:
  // Each test starts with the entries loaded and the store not yet ready, so a test that expects a
  // store purchase to start calls ReadyStore first.
  IAPManagerTest() { Load(); }

  void Load() {
    tables = TestTables();
    MakeShop();
    shop->LoadIAPs();
  }
  void ReadyStore(std::string_view price = "") { store.Ready(kStoreIds, price); }
  // Returns a reference into the shop's own tables, so a later call sees prices the store has
  // changed since. An unknown id marks the test as failed but doesn't stop it, and the static
  // empty entry gives the reference something to refer to.
  const IAPData& Entry(std::string_view bundleId) {
    for (const auto* table : {&shop->ShopData(), &shop->OfferData(), &shop->PiggyData()})
      for (const IAPData& e : *table)
        if (e.BundleID == bundleId) return e;
    ADD_FAILURE() << "no entry " << bundleId;
    static IAPData none;
    return none;
  }
  std::vector<std::string> ResourceEvents() const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match at the start of the text alone, which makes
    // this a prefix test.
    for (const auto& c : events.calls)
      if (c.rfind("TrackResourceEvent", 0) == 0) out.push_back(c);
    return out;
  }
  // Reads the saved file as the next run would, while this run goes on.
  int SavedInt(std::string_view key) const { return ReopenPrefs()->GetInt(key, 0); }
  std::string SavedText(std::string_view key) const { return ReopenPrefs()->GetString(key, ""); }
};

TEST_F(IAPManagerTest, LoadingRewritesFreeAndAdEntriesAndRegistersEveryStoreEntry) {
  EXPECT_EQ(store.calls,
            std::vector<std::string>{
                "Initialize(test.coins,test.offer,test.pack,test.piggy,test.piggy_big)"});
  EXPECT_EQ(Entry("free").Name, "100 Coins");
  EXPECT_EQ(Entry("free").Values[0], 100);
  EXPECT_EQ(Entry("ad").Name, "100 Coins");
  EXPECT_EQ(Entry("ad").Values[0], 100);
  EXPECT_EQ(Entry("coin_hints").Name, "Hints for coins");
  // The free entry is in the shop's table, but Item does not find it as it finds a store entry.
  EXPECT_FALSE(shop->Item("free"));
  ASSERT_TRUE(shop->Item("test.piggy"));
  // Started once only.
  shop->InitializeIAP();
  EXPECT_EQ(store.calls.size(), 1u);
}

TEST_F(IAPManagerTest, TheFreeEntryGrantsTheFreeRewardAndStartsItsTimerWithTheWebOffset) {
  // Taken at 10:00 UTC with the web time 30.7 s ahead of the device.
  auto taken = Game::DateText::Parse("12/25/2026 10:00:00");
  ASSERT_TRUE(taken);
  clock->SetUtc(*taken);
  webOffset = 30.7;
  BroadcastRecorder recorder;
  // The recorder is a local, so it is removed again before the test returns.
  profile->RegisterProfileListener(&recorder);
  shop->onPurchase(Entry("free"));
  EXPECT_EQ(profile->Coin(), 100);
  EXPECT_EQ(screens.calls,
            (std::vector<std::string>{"ShowLoading", "HideLoading", "ShowReward(Coin=100)"}));
  EXPECT_EQ(ResourceEvents(),
            std::vector<std::string>{"TrackResourceEvent(increase, Coin, shop_free, 0, 100)"});
  // Web time is 10:00:30.7 when the reward is taken. The saved text is that moment plus 24 hours
  // with the fraction dropped, so the wait checked next is 0.7 seconds short of a full day.
  EXPECT_EQ(SavedText(Game::PlayerProfile::KEY_TIME_RECEIVE_FREE_REWARD), "12/26/2026 10:00:30");
  // The wait is 24 hours of web time.
  EXPECT_NEAR(shop->GetFreeRewardSecondsLeft(), 24 * 3600 - 0.7, 1e-6);
  clock->Advance(std::chrono::hours(24));
  EXPECT_LE(shop->GetFreeRewardSecondsLeft(), 0);
  screens.claim();
  // The recorder has listened since before the purchase, yet Coin=100 appears once: the grant
  // changes the balance silently, and claiming the reward broadcasts all the balances, changed or
  // not.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Coin=100", "Time=1", "Hint=2", "Undo=4"}));
  profile->RemoveProfileListener(&recorder);
}

TEST_F(IAPManagerTest, AStoreEntryGrantsEveryResourceWithAnEventEachAndShowsThemAll) {
  ReadyStore();
  shop->onPurchase(Entry("test.pack"));
  EXPECT_EQ(store.calls.back(), "InitiatePurchase(test.pack)");
  // The loading screen stays up until the store reports, and the reward is shown after it has
  // gone.
  EXPECT_EQ(screens.calls, std::vector<std::string>{"ShowLoading"});
  store.Report("test.pack", "T1");
  EXPECT_EQ(profile->Coin(), 500);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 4);
  // The last two numbers of an event are the balance before and after the grant. A fresh profile
  // holds 2 hints and the pack adds 2, so the hint event ends in 2, 4.
  EXPECT_EQ(ResourceEvents(),
            (std::vector<std::string>{"TrackResourceEvent(increase, Coin, iap, 0, 500)",
                                      "TrackResourceEvent(increase, Hint, iap, 2, 4)"}));
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowLoading", "HideLoading",
                                                     "ShowReward(Coin=500,Hint=2)"}));
  EXPECT_EQ(store.confirmed, std::vector<std::string>{"T1"});
}

TEST_F(IAPManagerTest, CoinAndAdEntriesAsTheTableAndTheAdDecide) {
  struct Row {
    const char* name;
    const char* entry;
    testing_support::ScriptedAdPlacements::Rewarded ad;
    int coins;
    std::vector<std::string> screenCalls;
  };
  using Ad = testing_support::ScriptedAdPlacements::Rewarded;
  const Row rows[] = {
      {"coin entry", "coin_hints", Ad::Pays, 0, {"ShowLoading", "HideLoading"}},
      {"ad pays", "ad", Ad::Pays, 100, {"ShowLoading", "HideLoading", "ShowReward(Coin=100)"}},
      {"ad skipped", "ad", Ad::Skipped, 0, {"ShowLoading", "HideLoading"}},
      {"ad fails to show", "ad", Ad::FailsToShow, 0, {"ShowLoading", "HideLoading"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // All rows share one shop, so the coins and the recorded calls are reset before each row.
    profile->SetCoin(0);
    screens.calls.clear();
    events.calls.clear();
    ads.calls.clear();
    ads.rewarded = row.ad;
    shop->onPurchase(Entry(row.entry));
    EXPECT_EQ(profile->Coin(), row.coins);
    EXPECT_EQ(screens.calls, row.screenCalls);
    EXPECT_EQ(ResourceEvents().size(), row.coins > 0 ? 1u : 0u);
    EXPECT_EQ(ads.calls.size(), std::string(row.entry) == "ad" ? 1u : 0u);
    // No row changes the hints, the coin entry's included: the count stays at the 2 of a fresh
    // profile.
    EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 2);
  }
  // The list was cleared at the start of each row, so this is the call of the last row alone.
  EXPECT_EQ(ads.calls, std::vector<std::string>{"ShowRewardedAd(rewarded_shop)"});
}

TEST_F(IAPManagerTest, PricesAreTheTablesUntilTheStoreIsReadyThenTheStores) {
  // The piggy screen is open when the store's prices arrive, so the last screen call checked below
  // is its refresh.
  shop->onPiggyBank();
  EXPECT_EQ(Entry("test.pack").Price, "$1.99");
  EXPECT_EQ(Entry("test.piggy").Price, "$1.99");
  // These two products are set by hand and left out of the ids given to Ready, so its common price
  // doesn't replace theirs.
  store.products["test.pack"] = {"test.pack", "2,29 €", true};
  store.products["test.piggy"] = {"test.piggy", "", true};  // no text: the table's stays
  store.Ready({"test.coins", "test.offer", "test.piggy_big"}, "1,09 €");
  EXPECT_EQ(Entry("test.pack").Price, "2,29 €");
  EXPECT_EQ(Entry("test.coins").Price, "1,09 €");
  EXPECT_EQ(Entry("test.offer").Price, "1,09 €");
  EXPECT_EQ(Entry("test.piggy").Price, "$1.99");
  EXPECT_EQ(Entry("test.piggy_big").Price, "1,09 €");
  EXPECT_EQ(Entry("free").Price, "Free");
  EXPECT_EQ(screens.calls.back(), "RefreshPiggyPrices");
  // The shop screen gets these very records.
  shop->onShop();
  EXPECT_EQ(screens.calls.back(), "ShowShop(0,5,1)");
}

TEST_F(IAPManagerTest, AStorePurchaseThatCannotStartFailsAtOnceAndGrantsNothing) {
  struct Row {
    const char* name;
    bool ready;
    bool available;
    const char* product;
    const char* logged;
  };
  const Row rows[] = {
      {"store not ready", false, true, "test.coins", "BuyProductID FAIL. Not initialized."},
      {"not in the store", true, true, "test.unknown", "either is not found"},
      {"unavailable", true, false, "test.coins", "either is not found"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Load();
    if (row.ready) ReadyStore();
    // Set after ReadyStore, so that the product records it fills in don't undo the flag.
    store.products["test.coins"].AvailableToPurchase = row.available;
    engine::LogCapture log;
    std::vector<bool> results;
    shop->BuyProduct(row.product, [&](bool ok) { results.push_back(ok); });
    // The callback has already run with false when BuyProduct returns; no store event is needed.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains(row.logged));
    EXPECT_FALSE(shop->IsPurchaseInProgress());
    // Through the shop screen: the loading screen comes and goes.
    IAPData entry = Entry("test.coins");
    entry.BundleID = row.product;
    shop->onPurchase(entry);
    // The count goes up when the loading screen is shown and down when it is hidden, so 0 means
    // that each show was matched by a hide.
    EXPECT_EQ(screens.loadingShown, 0);
    EXPECT_EQ(profile->Coin(), 0);
  }
}

TEST_F(IAPManagerTest, AFailedCancelledOrDeferredPurchaseGrantsNothingUntilItsReport) {
  ReadyStore();
  shop->onPurchase(Entry("test.coins"));
  store.events->OnPurchaseFailed("test.coins", "UserCancelled");
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowLoading", "HideLoading"}));
  EXPECT_FALSE(shop->IsPurchaseInProgress());
  // Deferred: the wait ends; the payment's report comes later and is granted then.
  shop->onPurchase(Entry("test.coins"));
  store.events->OnPurchaseDeferred("test.coins");
  EXPECT_FALSE(shop->IsPurchaseInProgress());
  EXPECT_EQ(screens.loadingShown, 0);
  EXPECT_EQ(profile->Coin(), 0);
  store.Report("test.coins", "T-deferred");
  EXPECT_EQ(profile->Coin(), 1000);
  // The deferral ended the wait, so the report finds nobody waiting and its reward is shown as a
  // late one instead of by ShowReward.
  EXPECT_EQ(screens.calls.back(), "ShowLateReward(Coin=1000)");
  EXPECT_EQ(store.confirmed, std::vector<std::string>{"T-deferred"});
}

// Before: the awaited entry was granted whatever product the report named, and the reported
// product's own purchase was later consumed without a grant.
TEST_F(IAPManagerTest, AReportForAnotherProductGrantsThatProductAndLeavesTheAwaitedWaiting) {
  ReadyStore();
  std::vector<bool> results;
  shop->BuyProduct("test.pack", [&](bool ok) { results.push_back(ok); });
  store.Report("test.coins", "T-other");
  EXPECT_EQ(profile->Coin(), 1000);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 2);
  // The report is matched by its product, so the pack's callback stays uncalled and its purchase
  // stays open. The pack's own report then adds 500 coins to the 1000 from test.coins, and 2 hints
  // to the starting 2.
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(shop->IsPurchaseInProgress());
  store.Report("test.pack", "T-pack");
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(profile->Coin(), 1500);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 4);
  EXPECT_EQ(store.confirmed, (std::vector<std::string>{"T-other", "T-pack"}));
}

// Before: a report nobody awaited (paid while the game was closed) was answered complete
// and never granted.
TEST_F(IAPManagerTest, AReportNobodyAwaitsIsGrantedOnceThenAnsweredComplete) {
  ReadyStore();
  // The hook runs while the store is being answered and reads the saved file at that moment, which
  // proves that the grant was on disk first.
  store.confirmHook = [&](std::string_view) {
    EXPECT_EQ(SavedInt(Game::PlayerProfile::KEY_COIN), 3000);
  };
  store.Report("test.offer", "T-closed");
  EXPECT_EQ(profile->Coin(), 3000);
  // The offer adds 4 to the 4 undos of a fresh profile.
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Undo), 8);
  EXPECT_EQ(store.confirmed, std::vector<std::string>{"T-closed"});
  EXPECT_EQ(screens.calls, std::vector<std::string>{"ShowLateReward(Coin=3000,Undo=4)"});
  // Registered after the grant, so the list below holds just what the claim sends: all four
  // balances, with Time and Hint among them although the offer gave neither.
  BroadcastRecorder recorder;
  profile->RegisterProfileListener(&recorder);
  screens.claim();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Coin=3000", "Time=1", "Hint=2", "Undo=8"}));
  profile->RemoveProfileListener(&recorder);
}

// Before: every report granted, so a duplicate report granted twice.
TEST_F(IAPManagerTest, ADuplicateReportGrantsNothingAgainEvenInTheNextRun) {
  ReadyStore();
  shop->onPurchase(Entry("test.coins"));
  store.Report("test.coins", "T-dup");
  store.Report("test.coins", "T-dup");
  EXPECT_EQ(profile->Coin(), 1000);
  EXPECT_EQ(ResourceEvents().size(), 1u);
  // The repeat is answered as well, though it grants nothing; otherwise the store would be left
  // without an answer to it.
  EXPECT_EQ(store.confirmed, (std::vector<std::string>{"T-dup", "T-dup"}));
  Restart();
  Load();
  ReadyStore();
  store.Report("test.coins", "T-dup");
  EXPECT_EQ(profile->Coin(), 1000);
  // Restart also empties the store's record, so this is the answer given in the second run. The
  // shop recognised the id from the saved list, as the memory of the first run is gone.
  EXPECT_EQ(store.confirmed, std::vector<std::string>{"T-dup"});
  EXPECT_TRUE(profile->HasGrantedTransaction("T-dup"));
}

// Before: the store was answered complete before anything was saved; a kill in between
// lost the purchase.
TEST_F(IAPManagerTest, TheGrantAndItsTransactionAreSavedTogetherBeforeTheStoreIsAnswered) {
  ReadyStore();
  profile->SetCoinInBank(2000);
  std::vector<std::string> atConfirm;
  // Takes a snapshot of the saved file at each answer, with coins, hints, bank and ids in one
  // text, so a partly saved grant would show. The hint default of -1 tells a key that was never
  // saved from a count of 0.
  store.confirmHook = [&](std::string_view id) {
    auto saved = ReopenPrefs();
    atConfirm.push_back(fmt::format(
        "{} coin={} hint={} bank={} granted={}", id,
        saved->GetInt(Game::PlayerProfile::KEY_COIN, 0), saved->GetInt("COUNT_BOOSTER_HINT", -1),
        saved->GetInt(Game::PlayerProfile::KEY_COIN_IN_BANK, 0),
        saved->GetString(Game::PlayerProfile::KEY_GRANTED_TRANSACTIONS, "")));
  };
  store.Report("test.pack", "T-a");
  shop->onPiggyBank();
  screens.breakBank(Entry("test.piggy"));
  store.Report("test.piggy", "T-b");
  // The pack brings 500 coins and raises the hints from 2 to 4. The small piggy then moves 1500
  // coins out of the bank: 500 + 1500 = 2000 coins, and 2000 - 1500 = 500 left in the bank. Saved
  // ids are separated by a line break.
  EXPECT_EQ(atConfirm,
            (std::vector<std::string>{"T-a coin=500 hint=4 bank=2000 granted=T-a",
                                      "T-b coin=2000 hint=4 bank=500 granted=T-a\nT-b"}));
  // A kill right here, before the store heard the answer: the next run sees the purchase
  // again and grants nothing more.
  Restart();
  Load();
  ReadyStore();
  store.Report("test.pack", "T-a");
  store.Report("test.piggy", "T-b");
  // Both ids were saved with their grants, so the repeated reports change neither the coins nor
  // the bank, and both are still answered.
  EXPECT_EQ(profile->Coin(), 2000);
  EXPECT_EQ(profile->CoinInBank(), 500);
  EXPECT_EQ(store.confirmed, (std::vector<std::string>{"T-a", "T-b"}));
}

// Before: a purchase without an answer kept the loading screen up for ever.
TEST_F(IAPManagerTest, APurchaseWithoutAnAnswerFreesTheScreenAndALateReportIsStillGranted) {
  ReadyStore();
  shop->onPurchase(Entry("test.coins"));
  // One second short of the limit, the loading screen is still up. The next step of 1.5 seconds
  // passes the limit by half a second.
  shop->Update(Game::IAPManager::kPurchaseWaitSeconds - 1);
  EXPECT_EQ(screens.loadingShown, 1);
  shop->Update(1.5f);
  EXPECT_EQ(screens.loadingShown, 0);
  // Running out of time ends the purchase itself, so its report counts as late. Coming back from
  // the background, further down, takes away the loading screen but leaves the purchase awaited.
  EXPECT_FALSE(shop->IsPurchaseInProgress());
  store.Report("test.coins", "T-late");
  EXPECT_EQ(profile->Coin(), 1000);
  EXPECT_EQ(screens.calls.back(), "ShowLateReward(Coin=1000)");

  // Back from the background: the loading screen goes at once, the purchase is still
  // awaited and its report shows the ordinary reward.
  shop->onPurchase(Entry("test.pack"));
  shop->OnApplicationPause(true);
  EXPECT_EQ(screens.loadingShown, 1);
  shop->OnApplicationPause(false);
  EXPECT_EQ(screens.loadingShown, 0);
  EXPECT_TRUE(shop->IsPurchaseInProgress());
  store.Report("test.pack", "T-resumed");
  EXPECT_EQ(screens.loadingShown, 0) << "hidden once, not twice";
  EXPECT_EQ(screens.calls.back(), "ShowReward(Coin=500,Hint=2)");
}

// Before: a second purchase replaced the first one's callback, so the first one's report
// completed the second's flow.
TEST_F(IAPManagerTest, OnePurchaseAtATimeAndOnePiggyScreenAtATime) {
  ReadyStore();
  shop->onPurchase(Entry("test.pack"));
  shop->onPurchase(Entry("test.pack"));  // a double tap
  shop->onPurchase(Entry("test.coins"));
  EXPECT_EQ(store.calls.size(), 2u);  // Initialize and one purchase
  EXPECT_EQ(screens.loadingShown, 1);
  std::vector<bool> second;
  shop->BuyProduct("test.coins", [&](bool ok) { second.push_back(ok); });
  // While a purchase is open, another one is refused at once through its own callback, and the
  // first keeps its callback and its loading screen.
  EXPECT_EQ(second, std::vector<bool>{false});
  store.Report("test.pack", "T-1");
  EXPECT_EQ(screens.calls.back(), "ShowReward(Coin=500,Hint=2)");
  EXPECT_EQ(screens.loadingShown, 0);

  profile->SetCoinInBank(6000);
  shop->onPiggyBank();
  shop->onPiggyBank();
  // The second call finds the piggy screen already open and shows nothing, so the screen appears
  // once.
  EXPECT_EQ(std::count(screens.calls.begin(), screens.calls.end(), "ShowPiggyBank(6000,2)"), 1);
  screens.breakBank(Entry("test.piggy_big"));
  // The first tap has a purchase under way, so the second starts none. The store's three calls are
  // Initialize, the pack and this one.
  screens.breakBank(Entry("test.piggy_big"));
  EXPECT_EQ(store.calls.back(), "InitiatePurchase(test.piggy_big)");
  EXPECT_EQ(store.calls.size(), 3u);
  // The bank stays whole until the coins are granted.
  store.events->OnPurchaseFailed("test.piggy_big", "PaymentDeclined");
  EXPECT_EQ(profile->CoinInBank(), 6000);
  EXPECT_EQ(profile->Coin(), 500);
  events.calls.clear();
  screens.breakBank(Entry("test.piggy_big"));
  store.Report("test.piggy_big", "T-2");
  EXPECT_EQ(profile->CoinInBank(), 0);
  // The big piggy pays out the whole bank: 6000 coins on top of the 500 from the pack.
  EXPECT_EQ(profile->Coin(), 6500);
  EXPECT_EQ(ResourceEvents(),
            std::vector<std::string>{"TrackResourceEvent(increase, Coin, piggy_bank, 500, 6500)"});
  // The order matters here: loading goes, the piggy screen drops to 0, and then the reward is
  // shown.
  const std::vector<std::string> tail(screens.calls.end() - 3, screens.calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"HideLoading", "ResetPiggyBank(0)",
                                            "ShowReward(Coin=6000)"}));
  // Closing lifts the guard against a second piggy screen, so the next call shows it again, now
  // with an empty bank.
  screens.closePiggy();
  shop->onPiggyBank();
  EXPECT_EQ(screens.calls.back(), "ShowPiggyBank(0,2)");
}

TEST_F(IAPManagerTest, AReportForAProductOfNoTableIsLeftUnfinished) {
  ReadyStore();
  engine::LogCapture log;
  store.Report("test.stranger", "T-x");
  // With no table entry there is nothing to grant, so the store gets no answer. Answering would
  // complete a paid purchase for which the player had received nothing. The log names the product
  // so that it can be traced.
  EXPECT_TRUE(store.confirmed.empty());
  EXPECT_EQ(profile->Coin(), 0);
  EXPECT_TRUE(log.Contains("'test.stranger'"));
  // A report without a product is only answered.
  store.Report("", "T-y");
  EXPECT_EQ(store.confirmed, std::vector<std::string>{"T-y"});
}

TEST_F(IAPManagerTest, SpriteConfigsAndRestore) {
  shop->SetSpriteConfigs(
      {{"test.pack", "panel_a", "icon_a", "tag_a"}, {"test.pack", "panel_b", "icon_b", "tag_b"}});
  ASSERT_TRUE(shop->GetIAPSpriteConfig("test.pack"));
  // Two configs name the same product, and the first in the list is the one found.
  EXPECT_EQ(shop->GetIAPSpriteConfig("test.pack")->Panel, "panel_a");
  EXPECT_FALSE(shop->GetIAPSpriteConfig("test.coins"));
  std::vector<bool> restored;
  shop->RestorePurchase([&](bool ok) { restored.push_back(ok); });
  // RestorePurchase has already called back with true when it returns, so nothing has to be waited
  // for.
  EXPECT_EQ(restored, std::vector<bool>{true});
}

}  // namespace
}  // namespace shoptest
