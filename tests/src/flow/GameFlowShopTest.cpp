#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/core/Clock.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneObject.h"
#include "src/flow/UIFlowScreens.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LoadingUI.h"
#include "src/screens/PiggyBankUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/ShopUI.h"
#include "src/screens/UICoinBar.h"
#include "src/screens/UIShopItem.h"
#include "src/shop/IAPManager.h"
#include "src/ui/UIManager.h"
#include "src/util/DateText.h"
#include "tests/src/flow/GameFlowFixture.h"
#include "tests/src/shop/ScriptedStore.h"

namespace flow_test {
namespace {

using State = Game::GameFlow::GameState;
using Velmoth::Common::UI::UIManager;

// The game flow over the game's own screens, its shop over a scripted store and the game's
// own tables, on a clock of the test's own (10:00 UTC on 25 December 2026), with the web time
// 30.7 s ahead of it.
class GameFlowShopTest : public GameFlowFixture {
 protected:
  GameFlowShopTest() {
    auto start = Game::DateText::Parse("12/25/2026 10:00:00");
    EXPECT_TRUE(start);
    clock = std::make_shared<engine::FakeClock>(start ? *start : engine::TimePoint{});
    engine::Clock::Set(clock);
  }
  ~GameFlowShopTest() override {
    EndFlow();
    engine::Clock::Set(nullptr);
  }

  void Boot() {
    Game::GameFlow::Setup setup = MakeSetup();
    setup.Screens = &real;
    setup.ShopStore = &store;
    setup.ShopScreens = &real.ShopScreens();
    setup.WebTimeOffsetSeconds = [] { return 30.7; };
    auto made = Game::GameFlow::Create(world, std::move(setup));
    ASSERT_TRUE(made) << made.ErrorMessage();
    flow = made.Value();
    ASSERT_TRUE(StepUntil([&] { return InState(State::Home); }, 2400));
    ASSERT_TRUE(StepUntil([&] { return !scene.Director->IsRunningTransition(); }));
  }
  // The shown screen of that name, or null.
  template <class T>
  T* Screen(const char* name) const {
    engine::SceneObject* object = UIManager::Instance()->GetLoadedUI(name);
    if (!object || !object->ActiveInHierarchy() || object->IsDestroyed()) return nullptr;
    return object->GetComponent<T>();
  }
  Game::HomeUI* Home() const { return Screen<Game::HomeUI>(Game::HomeUI::Name); }
  // Every product the shop registered, ready at `price`.
  void ReadyStore(const std::string& price) {
    std::vector<std::string> ids;
    for (const auto* table :
         {&flow->Shop()->ShopData(), &flow->Shop()->OfferData(), &flow->Shop()->PiggyData()})
      for (const Game::IAPData& e : *table)
        if (flow->Shop()->Item(e.BundleID)) ids.push_back(e.BundleID);
    store.Ready(ids, price);
  }
  Game::ShopUI* OpenShop() {
    Home()->TouchedShop();
    RunFrames(20);
    return Screen<Game::ShopUI>(Game::ShopUI::Name);
  }
  Game::UIShopItem* Row(Game::ShopUI* shop, const std::string& id) {
    for (Game::UIShopItem* row : shop->Rows())
      if (row->ItemData().BundleID == id) return row;
    ADD_FAILURE() << "no row " << id;
    return nullptr;
  }
  static std::string Text(const engine::SceneObject& under, const std::string& path) {
    engine::Transform* t = under.GetTransform().Find(path);
    auto* text = t ? t->Object().GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<no " + path + ">";
  }
  std::vector<std::string> RewardRows() const {
    std::vector<std::string> rows;
    if (auto* reward = Screen<Game::RewardUI>(Game::RewardUI::Name))
      for (engine::SceneObject* row : reward->Rows()) rows.push_back(Text(*row, "Amount"));
    return rows;
  }
  void Claim() {
    Screen<Game::RewardUI>(Game::RewardUI::Name)->TouchedClaim();
    RunSeconds(0.5f);
  }
  bool Loading() const { return real.IsShown(Game::IFlowScreens::Screen::Loading); }
  // What the next run would read.
  int Saved(std::string_view key) const {
    engine::Preferences saved(PrefsFile());
    return saved.GetInt(key, -1);
  }
  std::string SavedText(std::string_view key) const {
    engine::Preferences saved(PrefsFile());
    return saved.GetString(key, "");
  }
  int ResourceEvents(const std::string& text) const {
    int n = 0;
    for (const std::string& c : events.calls) n += c == text ? 1 : 0;
    return n;
  }

  std::shared_ptr<engine::FakeClock> clock;
  Game::UIFlowScreens real;
  shoptest::ScriptedStore store;
};

TEST_F(GameFlowShopTest, HomeOpensTheShopWhichBuysOverTheStoreAndPaysOnTheRewardScreen) {
  Boot();
  // The init state loaded the tables and started the store, once.
  EXPECT_EQ(store.calls.size(), 1u);
  for (const char* id : {"velmoth.coins_1000", "velmoth.offer_winter", "velmoth.piggy_6000"})
    EXPECT_NE(store.calls[0].find(id), std::string::npos) << id << " in " << store.calls[0];
  EXPECT_EQ(store.calls[0].find("free_coins"), std::string::npos) << "not a store product";

  // Before the store is ready the rows show the tables' prices, and a purchase fails at once.
  Game::ShopUI* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Text(Row(shop, "velmoth.coins_1000")->Object(), "BtnBuy/Price"), "$0.99");
  Home()->TouchedShop();
  RunFrames(5);
  EXPECT_EQ(Screen<Game::ShopUI>(Game::ShopUI::Name), shop) << "one shop at a time";
  Row(shop, "velmoth.coins_1000")->TouchedBuy();
  EXPECT_FALSE(Loading());
  EXPECT_EQ(Screen<Game::RewardUI>(Game::RewardUI::Name), nullptr);
  EXPECT_EQ(store.calls.size(), 1u);
  shop->TouchedClose();
  RunFrames(5);
  EXPECT_EQ(Screen<Game::ShopUI>(Game::ShopUI::Name), nullptr);

  // Ready: the next shop shows the store's prices and buys through it.
  ReadyStore("1,09 €");
  shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Text(Row(shop, "velmoth.coins_1000")->Object(), "BtnBuy/Price"), "1,09 €");
  Game::UIShopItem* bundle = Row(shop, "velmoth.bundle_starter");
  ASSERT_NE(bundle, nullptr);
  bundle->TouchedBuy();
  EXPECT_EQ(store.calls.back(), "InitiatePurchase(velmoth.bundle_starter)");
  EXPECT_TRUE(Loading());
  store.Report("velmoth.bundle_starter", "T-1");
  RunFrames(20);
  EXPECT_FALSE(Loading());
  EXPECT_EQ(RewardRows(), (std::vector<std::string>{"x2500", "x2", "x2", "x2"}));
  EXPECT_EQ(store.confirmed, std::vector<std::string>{"T-1"});
  // Saved before the claim: a run ended on the reward screen keeps the purchase.
  EXPECT_EQ(Saved(Game::PlayerProfile::KEY_COIN), 2500);
  EXPECT_EQ(ResourceEvents("TrackResourceEvent(increase, Coin, iap, 0, 2500)"), 1);
  // The claim tells every screen showing coins.
  EXPECT_EQ(Text(shop->Object(), "CoinBar/Coins"), "0");
  Claim();
  EXPECT_EQ(Screen<Game::RewardUI>(Game::RewardUI::Name), nullptr);
  EXPECT_EQ(Text(shop->Object(), "CoinBar/Coins"), "2,500");
  EXPECT_EQ(Text(Home()->Object(), "TopBar/Coins/Amount"), "2,500");
}

// A free entry with the table value 30 pays the free reward; the next free time is 10:00:30
// UTC the next day (the web offset in whole seconds), and its row counts 24 h down.
TEST_F(GameFlowShopTest, TheFreeEntryPaysTheFreeRewardAndItsRowCountsADayDown) {
  Boot();
  Game::ShopUI* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  Game::UIShopItem* free = Row(shop, "free_coins");
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->ItemData().Name, "100 Coins");
  EXPECT_EQ(Text(free->Object(), "Coin"), "x100");
  EXPECT_EQ(free->PriceText()->GetText(), "FREE");
  free->TouchedBuy();
  EXPECT_EQ(RewardRows(), std::vector<std::string>{"x100"});
  EXPECT_EQ(Profile().Coin(), 100);
  EXPECT_EQ(SavedText(Game::PlayerProfile::KEY_TIME_RECEIVE_FREE_REWARD), "12/26/2026 10:00:30");
  EXPECT_EQ(free->PriceText()->GetText(), "23:59:59");
  EXPECT_FALSE(free->BuyButton()->Interactable);
  Claim();
  clock->Advance(std::chrono::hours(24));
  RunFrame();
  EXPECT_EQ(free->PriceText()->GetText(), "FREE");

  // The ad entry, its button the watch-ad one: an ad closed without a reward pays nothing.
  ads.LoadRewarded();
  const int coins = Profile().Coin();
  engine::Transform* adButton =
      shop->Object().GetTransform().Find("Scroll/Viewport/Content/ad_coins/BtnAd");
  ASSERT_NE(adButton, nullptr);
  adButton->Object().GetComponent<Game::BtnWatchAdUI>()->TouchedWatchAd();
  EXPECT_EQ(ads.calls.back(), "ShowRewardedAd(rewarded_shop, preload)");
  EXPECT_TRUE(Loading());
  ads.Close(true);
  RunFrames(5);
  EXPECT_FALSE(Loading());
  EXPECT_EQ(Profile().Coin(), coins);
  EXPECT_EQ(Screen<Game::RewardUI>(Game::RewardUI::Name), nullptr);
}

TEST_F(GameFlowShopTest, ThePiggyBankTakesTheStoresPricesAndBreaksOverTheStore) {
  {
    engine::Preferences before(PrefsFile());
    before.SetInt(Game::PlayerProfile::KEY_COIN_IN_BANK, 3200);
    ASSERT_TRUE(before.Save());
  }
  Boot();
  Home()->TouchedPiggy();
  RunFrames(20);
  auto* piggy = Screen<Game::PiggyBankUI>(Game::PiggyBankUI::Name);
  ASSERT_NE(piggy, nullptr);
  Game::UICoinBar* bar = piggy->CoinBar();
  ASSERT_TRUE(bar->TargetBankData());
  EXPECT_EQ(bar->TargetBankData()->BundleID, "velmoth.piggy_3000");
  EXPECT_EQ(Text(*bar->Marker("velmoth.piggy_6000"), "Price"), "$4.99");
  // The store becomes ready with the piggy screen open: its prices change in place.
  ReadyStore("5,49 €");
  EXPECT_EQ(Text(*bar->Marker("velmoth.piggy_6000"), "Price"), "5,49 €");

  piggy->TouchedBreak();
  EXPECT_EQ(store.calls.back(), "InitiatePurchase(velmoth.piggy_3000)");
  EXPECT_TRUE(Loading());
  store.Report("velmoth.piggy_3000", "T-piggy");
  RunFrames(20);
  EXPECT_FALSE(Loading());
  EXPECT_EQ(Saved(Game::PlayerProfile::KEY_COIN_IN_BANK), 200);
  EXPECT_EQ(Saved(Game::PlayerProfile::KEY_COIN), 3000);
  EXPECT_EQ(ResourceEvents("TrackResourceEvent(increase, Coin, piggy_bank, 0, 3000)"), 1);
  EXPECT_EQ(RewardRows(), std::vector<std::string>{"x3000"});
  // The screen stays with the smaller bank: nothing to break.
  EXPECT_EQ(Text(piggy->Object(), "Panel/Coins"), "<sprite=0> 200");
  EXPECT_FALSE(piggy->BreakButton()->Interactable);
  Claim();

  // Closed, the piggy bank opens again, once.
  piggy->TouchedClose();
  RunSeconds(1.0f);
  EXPECT_EQ(Screen<Game::PiggyBankUI>(Game::PiggyBankUI::Name), nullptr);
  Home()->TouchedPiggy();
  RunFrames(20);
  ASSERT_NE(Screen<Game::PiggyBankUI>(Game::PiggyBankUI::Name), nullptr);
  EXPECT_FALSE(Screen<Game::PiggyBankUI>(Game::PiggyBankUI::Name)->BreakButton()->Interactable);
}

}  // namespace
}  // namespace flow_test
