/*
 * Checks the shop, its rows, the piggy bank and the reward screen against entries built in the
 * tests. Entry makes the data, ShowShop or a screen's Setup hands it over, and the checks read the
 * rows' texts and button states back from the scene. A fake clock replaces the engine's for the
 * length of a test; countdown tests move it and then run a frame so that the rows catch up.
 * Purchase callbacks write the entry's id into the fixture's journal next to the tap sound, which
 * shows what was bought and how often.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/core/Clock.h"
#include "src/screens/PiggyBankUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/ShopUI.h"
#include "src/screens/UICoinBar.h"
#include "src/screens/UIShopBundle.h"
#include "src/screens/UIShopItem.h"
#include "src/screens/UIShopTimedOffer.h"
#include "src/util/DateText.h"
#include "tests/src/screens/ScreensFixture.h"

using Game::BunbleType;
using Game::IAPData;
using Game::PurchaseType;
using Game::ResourceID;

namespace {

// Resources and values belong together by index: {Coin, Hint} with {2500, 2} means 2500 coins and
// 2 hints. An empty expiry stands for an entry without an end date.
IAPData Entry(std::string id, PurchaseType pay, BunbleType kind, std::vector<ResourceID> resources,
              std::vector<int32_t> values, std::string price = "$1.99", std::string expire = "") {
  IAPData e;
  // Has to come before the id is moved from on the next line. The name differs from the id, so a
  // test can tell which of the two a row shows.
  e.Name = id + " name";
  e.BundleID = std::move(id);
  e.TypePurchase = pay;
  e.TypeBundle = kind;
  e.ResourceIDs = std::move(resources);
  e.Values = std::move(values);
  e.Price = std::move(price);
  e.ExpireDate = std::move(expire);
  return e;
}

engine::TimePoint At(const char* text) {
  auto t = Game::DateText::Parse(text);
  EXPECT_TRUE(t) << text;
  // A text that does not parse is reported above and gives a default time point, so the empty
  // result is not dereferenced.
  return t ? *t : engine::TimePoint{};
}

// The shop and piggy screens on the game's templates, on a clock of the test's own (UTC
// 10:00 on 25 December 2026, local time one hour ahead).
class ShopScreensTest : public screens_test::ScreensFixture {
 protected:
  ShopScreensTest() {
    world.SetScreenSize(1080, 1920);
    // The test keeps its share of the clock to move the time later. The base fixture is already
    // built when this runs.
    clock = std::make_shared<engine::FakeClock>(At("12/25/2026 10:00:00"), std::chrono::hours(1));
    engine::Clock::Set(clock);
  }
  // Clock::Set is static, so without this the fake time would stay in force for whatever runs
  // after this test.
  ~ShopScreensTest() override {
    world.System<Game::ScreenContext>().WebTimeOffsetSeconds = {};
    engine::Clock::Set(nullptr);
  }

  // Fixes 1250 coins and 3 ads left, which the tests find again as "1,250" and "3". Null is
  // checked by hand because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  Game::ShopUI* ShowShop(const std::vector<IAPData>& shop, const std::vector<IAPData>& offers) {
    auto* s = manager->ShowUIOnTop<Game::ShopUI>(Game::ShopUI::Name);
    EXPECT_NE(s, nullptr);
    if (s)
      s->Setup(
          1250, shop, offers, [this](const IAPData& e) { journal.push_back(e.BundleID); }, 3);
    return s;
  }
  // Keeps the order of Rows(), so comparing the ids also checks the order of the list.
  std::vector<std::string> RowIds(const Game::ShopUI* shop) const {
    std::vector<std::string> ids;
    for (Game::UIShopItem* row : shop->Rows()) ids.push_back(row->ItemData().BundleID);
    return ids;
  }
  Game::UIShopItem* Row(const Game::ShopUI* shop, const std::string& id) {
    for (Game::UIShopItem* row : shop->Rows())
      if (row->ItemData().BundleID == id) return row;
    ADD_FAILURE() << "no row " << id;
    return nullptr;
  }
  // Reads from any object, not just a screen's root, and reports no failure itself: a missing
  // Title gives "<no Title>", which then shows up in the failed comparison.
  static std::string Text(const engine::SceneObject& row, const std::string& path) {
    engine::Transform* t = row.GetTransform().Find(path);
    auto* text = t ? t->Object().GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<no " + path + ">";
  }
  // The "x.." texts of a bundle's or offer's reward rows, in order.
  static std::vector<std::string> Rewards(const Game::UIShopBundle& row) {
    std::vector<std::string> out;
    for (engine::SceneObject* r : row.RewardRows()) out.push_back(Text(*r, "Amount"));
    return out;
  }

  // Shared with engine::Clock, so SetUtc and Advance here change the time the screens read.
  std::shared_ptr<engine::FakeClock> clock;
};

// Each list holds one entry of the wrong kind, "stray.offer" and "normal.in.offers". Neither may
// get a row, so seven entries give five rows.
TEST_F(ShopScreensTest, OffersComeFirstThenTheShopInTableOrderEachKindOnItsOwnRow) {
  Game::ShopUI* shop = ShowShop(
      {Entry("free", PurchaseType::Free, BunbleType::Normal, {ResourceID::Coin}, {100}, "Free"),
       Entry("stray.offer", PurchaseType::USD, BunbleType::Offer, {ResourceID::Coin}, {5}),
       Entry("hints", PurchaseType::USD, BunbleType::Normal, {ResourceID::Hint}, {5}, "$1.49"),
       Entry("pack", PurchaseType::USD, BunbleType::Bundle,
             {ResourceID::Coin, ResourceID::Hint, ResourceID::Undo}, {2500, 2, 3}, "$2.99"),
       Entry("ad", PurchaseType::Ads, BunbleType::Normal, {ResourceID::Coin}, {100}, "Watch")},
      {Entry("normal.in.offers", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {1}),
       Entry("winter", PurchaseType::USD, BunbleType::Offer, {ResourceID::Coin, ResourceID::Time},
             {5000, 3}, "$3.99", "01/31/2027 23:59:59")});
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(RowIds(shop), (std::vector<std::string>{"winter", "free", "hints", "pack", "ad"}));
  // The row's class follows the kind of the entry, and the casts below rely on it.
  EXPECT_NE(dynamic_cast<Game::UIShopTimedOffer*>(Row(shop, "winter")), nullptr);
  EXPECT_NE(dynamic_cast<Game::UIShopBundle*>(Row(shop, "pack")), nullptr);
  EXPECT_EQ(TextAt(shop, "CoinBar/Coins"), "1,250");

  // A normal row: its coins, or its name when it grants none; the store entries' buy button.
  Game::UIShopItem* hints = Row(shop, "hints");
  // This entry grants hints and no coins, so the place of the coin amount shows the entry's name.
  EXPECT_EQ(Text(hints->Object(), "Coin"), "hints name");
  EXPECT_EQ(Text(hints->Object(), "BtnBuy/Price"), "$1.49");
  EXPECT_FALSE(hints->Object().GetTransform().Find("BtnAd")->Object().ActiveSelf());
  // The ad entry has the watch-ad button instead, with the ads left.
  Game::UIShopItem* ad = Row(shop, "ad");
  EXPECT_EQ(Text(ad->Object(), "Coin"), "x100");
  EXPECT_FALSE(ad->Object().GetTransform().Find("BtnBuy")->Object().ActiveSelf());
  EXPECT_EQ(Text(ad->Object(), "BtnAd/Badge/Remaining"), "3");

  // A bundle: the title, its coins beside the icon and a row for every other resource.
  auto* pack = dynamic_cast<Game::UIShopBundle*>(Row(shop, "pack"));
  EXPECT_EQ(Text(pack->Object(), "Title"), "pack name");
  EXPECT_EQ(Text(pack->Object(), "Coin"), "x2500");
  // The 2500 coins are left out here because they stand beside the icon; the hints and undos
  // follow in the entry's order.
  EXPECT_EQ(Rewards(*pack), (std::vector<std::string>{"x2", "x3"}));
  EXPECT_EQ(Text(pack->Object(), "BtnBuy/Price"), "$2.99");
  // An offer: every resource, coins included, gets a row.
  auto* winter = dynamic_cast<Game::UIShopTimedOffer*>(Row(shop, "winter"));
  EXPECT_EQ(Rewards(*winter), (std::vector<std::string>{"x5000", "x3"}));
  EXPECT_EQ(Text(winter->Object(), "BtnBuy/Price"), "$3.99");

  // The list scrolls: its content is as tall as its rows.
  RunFrames(2);
  float rows = 0;
  for (Game::UIShopItem* row : shop->Rows())
    rows += row->Object().GetComponent<engine::RectTransform>()->SizeDelta.y;
  const float content =
      Find(shop, "Scroll/Viewport/Content")->GetComponent<engine::RectTransform>()->SizeDelta.y;
  // Five rows have four gaps between them, hence 4 times the spacing.
  EXPECT_FLOAT_EQ(content, rows + 4 * Game::ShopUI::RowSpacing);
}

// Taken at 10:00 UTC with the web time 30.7 s ahead, the purchase stores 10:00:30 UTC on the
// next day (the offset in whole seconds); the row then counts 24 hours of web time down.
TEST_F(ShopScreensTest, TheFreeEntryCountsDownFromWhatThePurchaseStoredAndIsFreeAgainAfter) {
  world.System<Game::ScreenContext>().WebTimeOffsetSeconds = [] { return 30.7; };
  Game::ShopUI* shop = ShowShop(
      {Entry("free", PurchaseType::Free, BunbleType::Normal, {ResourceID::Coin}, {100}, "Free")},
      {});
  ASSERT_NE(shop, nullptr);
  Game::UIShopItem* free = Row(shop, "free");
  // The row is given a frame to read the clock and the profile before its text is checked.
  RunFrame();
  // Never taken: free at once.
  EXPECT_EQ(free->PriceText()->GetText(), "FREE");
  EXPECT_TRUE(free->BuyButton()->Interactable);

  // The purchase (as the shop does) stores the next free time before the row reads it.
  auto store = [&] { profile->SetTimeReceiveFreeReward(At("12/26/2026 10:00:30")); };
  // The row's own callback is copied into the capture before the new one replaces it, so the
  // wrapper calls the original and not itself. The time is stored first because the row reads it
  // after the purchase.
  free->OnPurchase = [&, wrapped = free->OnPurchase](const IAPData& e) {
    store();
    wrapped(e);
  };
  TakeJournal();
  Tap(shop, "Scroll/Viewport/Content/free/BtnBuy");
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"tap", "free"}));
  // Web time is 10:00:30.7 and the stored time 10:00:30 a day later, which leaves 23:59:59.3; the
  // fraction is cut off.
  EXPECT_EQ(free->PriceText()->GetText(), "23:59:59");
  EXPECT_FALSE(free->BuyButton()->Interactable);
  // A touch while it counts runs nothing.
  Tap(shop, "Scroll/Viewport/Content/free/BtnBuy");
  EXPECT_TRUE(TakeJournal().empty());

  // Leaves 0.3 s: the text already reads zero, but the entry must not be free yet.
  clock->Advance(std::chrono::hours(23) + std::chrono::minutes(59) + std::chrono::seconds(59));
  RunFrame();
  EXPECT_EQ(free->PriceText()->GetText(), "00:00:00") << "0.3 s left";
  // Goes 0.1 s past the stored time, so the entry is free again.
  clock->Advance(std::chrono::milliseconds(400));
  RunFrame();
  EXPECT_EQ(free->PriceText()->GetText(), "FREE");
  EXPECT_TRUE(free->BuyButton()->Interactable);
}

TEST_F(ShopScreensTest, AnOfferCountsEveryHourLeftAndLeavesTheShopWhenItEnds) {
  // Local time is 11:00 on 25 December.
  struct Row {
    const char* name;
    const char* expire;
    const char* shown;  // none: the row has gone
  };
  // The dates are local time. At 11:00:00.4, an end at 11:59:59 leaves 59 minutes 58.6 seconds,
  // shown as 00:59:58. The end two days on leaves 49:30:04.6: the hours go on past 24 and no days
  // are split off.
  const Row rows[] = {
      {"a little under an hour", "12/25/2026 11:59:59", "00:59:58"},
      {"two days and more", "12/27/2026 12:30:05", "49:30:04"},
      {"in the past", "12/24/2026 11:00:00", nullptr},
      {"now", "12/25/2026 11:00:00", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set again for each row. The 0.4 s past the full second shows that fractions are cut and not
    // rounded, and puts the "now" offer just behind the clock.
    clock->SetUtc(At("12/25/2026 10:00:00") + std::chrono::milliseconds(400));
    Game::ShopUI* shop = ShowShop({}, {Entry("offer", PurchaseType::USD, BunbleType::Offer,
                                             {ResourceID::Coin}, {5000}, "$3.99", row.expire)});
    ASSERT_NE(shop, nullptr);
    // An ended offer has to be gone after these two frames.
    RunFrames(2);
    if (row.shown) {
      ASSERT_EQ(shop->Rows().size(), 1u);
      auto* offer = dynamic_cast<Game::UIShopTimedOffer*>(shop->Rows()[0]);
      ASSERT_NE(offer, nullptr);
      EXPECT_EQ(offer->TimeText()->GetText(), row.shown);
    } else {
      EXPECT_TRUE(shop->Rows().empty());
    }
    // Clears the shop away, so that the next row starts with a new one.
    manager->ReleaseAllUIInstances(0);
    RunFrames(2);
  }
  // 59 minutes and 59.6 seconds left: zero hours, two digits each.
  clock->SetUtc(At("12/25/2026 10:00:00") + std::chrono::milliseconds(400));
  Game::ShopUI* shop =
      ShowShop({}, {Entry("offer", PurchaseType::USD, BunbleType::Offer, {ResourceID::Coin}, {5000},
                          "$3.99", "12/25/2026 12:00:00")});
  ASSERT_NE(shop, nullptr);
  RunFrame();
  EXPECT_EQ(dynamic_cast<Game::UIShopTimedOffer*>(shop->Rows()[0])->TimeText()->GetText(),
            "00:59:59");
}

TEST_F(ShopScreensTest, ClosedTheShopRunsNoRowAnyMore) {
  Game::ShopUI* shop = ShowShop(
      {Entry("coins", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {1000})}, {});
  ASSERT_NE(shop, nullptr);
  RunFrames(10);
  Game::UIShopItem* row = Row(shop, "coins");
  TakeJournal();
  shop->TouchedClose();
  // The row can still be called because no frame has run since the close. It must stay silent: the
  // single "tap" expected below is that of the first close touch.
  row->TouchedBuy();
  shop->TouchedClose();
  EXPECT_EQ(TakeJournal(), std::vector<std::string>{"tap"});
  RunFrame();
  EXPECT_FALSE(manager->IsUILoaded(Game::ShopUI::Name));
}

// Tiers of 2000, 4000 and 6000 coins on a bar of width w: markers at w × 2000/6050, 4000/6050
// and 6000/6050 from its left end.
TEST_F(ShopScreensTest, ThePiggyBarPlacesItsTiersFillsToTheBankAndBreaksTheLastTierReached) {
  std::vector<IAPData> tiers = {
      Entry("p2000", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {2000}, "$1.99"),
      Entry("p4000", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {4000}, "$2.99"),
      Entry("p6000", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {6000}, "$4.99")};
  struct Row {
    const char* name;
    int bank;
    std::vector<IAPData> tiers;
    const char* target;  // none: nothing to break
    float fill;
  };
  const Row rows[] = {
      {"between two tiers", 4500, tiers, "p4000", 4500.0f / 6050},
      {"after the 4000 tier was bought", 500, tiers, nullptr, 500.0f / 6050},
      {"every tier", 12000, tiers, "p6000", 1.0f},
      {"an empty bank and no tiers", 0, {}, nullptr, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* piggy = manager->ShowUIOnTop<Game::PiggyBankUI>(Game::PiggyBankUI::Name);
    ASSERT_NE(piggy, nullptr);
    piggy->Setup(
        row.bank, row.tiers, [this](const IAPData& t) { journal.push_back(t.BundleID); }, [] {});
    // The bar's width is read below, so the layout and the show animation get their frames first.
    RunFrames(20);
    Game::UICoinBar* bar = piggy->CoinBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->FillAmount(), row.fill, 1e-6);
    EXPECT_EQ(piggy->BreakButton()->Interactable, row.target != nullptr);
    // With no target there is no data to read, so the empty text stands for none on both sides.
    EXPECT_EQ(bar->TargetBankData() ? bar->TargetBankData()->BundleID : "",
              row.target ? row.target : "");
    const float width =
        Find(piggy, "Panel/Bar/CheckPoints")->GetComponent<engine::RectTransform>()->Size().x;
    EXPECT_GT(width, 0);
    for (const IAPData& tier : row.tiers) {
      engine::SceneObject* marker = bar->Marker(tier.BundleID);
      ASSERT_NE(marker, nullptr) << tier.BundleID;
      // On a bar 605 wide, the markers for 2000, 4000 and 6000 would sit at 200, 400 and 600.
      EXPECT_NEAR(marker->GetComponent<engine::RectTransform>()->AnchoredPosition.x,
                  width * tier.Values[0] / 6050.0f, 1e-3);
      EXPECT_EQ(Text(*marker, "Amount"), fmt::format("<sprite=0> {}", tier.Values[0]));
      EXPECT_EQ(Text(*marker, "Price"), tier.Price);
    }
    TakeJournal();
    // Called directly, past the button that may be disabled. Without a target the touch still
    // makes its sound but must not report a purchase.
    piggy->TouchedBreak();
    EXPECT_EQ(TakeJournal(), row.target ? (std::vector<std::string>{"tap", row.target})
                                        : std::vector<std::string>{"tap"});
    manager->ReleaseAllUIInstances(0);
    RunFrames(2);
  }
}

TEST_F(ShopScreensTest, ThePiggyScreenTakesTheStoresPricesAndABreakResetsItsBar) {
  std::vector<IAPData> tiers = {
      Entry("p1500", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {1500}, "$1.99"),
      Entry("p3000", PurchaseType::USD, BunbleType::Normal, {ResourceID::Coin}, {3000}, "$2.99")};
  auto* piggy = manager->ShowUIOnTop<Game::PiggyBankUI>(Game::PiggyBankUI::Name);
  ASSERT_NE(piggy, nullptr);
  piggy->Setup(
      3200, tiers, [](const IAPData&) {}, [] {});
  RunFrames(5);
  EXPECT_EQ(TextAt(piggy, "Panel/Coins"), "<sprite=0> 3200");
  // Changes the test's own list first; the screen is expected to show the new prices after
  // RefreshPrice has been given that list.
  tiers[0].Price = "2,19 €";
  tiers[1].Price = "3,29 €";
  piggy->RefreshPrice(tiers);
  EXPECT_EQ(Text(*piggy->CoinBar()->Marker("p1500"), "Price"), "2,19 €");
  EXPECT_EQ(Text(*piggy->CoinBar()->Marker("p3000"), "Price"), "3,29 €");
  // 3200 coins reach the 3000 tier, so the target is p3000, and it has to carry the new price as
  // its marker does.
  EXPECT_EQ(piggy->CoinBar()->TargetBankData()->Price, "3,29 €");
  // 200 coins lie below the lowest tier of 1500, so the target goes and the break button is
  // disabled, while both markers stay.
  piggy->ResetBank(200, tiers);
  RunFrame();
  EXPECT_EQ(TextAt(piggy, "Panel/Coins"), "<sprite=0> 200");
  EXPECT_FALSE(piggy->CoinBar()->TargetBankData());
  EXPECT_FALSE(piggy->BreakButton()->Interactable);
  // One marker per tier: the reset replaced the old ones.
  int markers = 0;
  // Children that are hidden or already destroyed do not count, so the sum is the markers in use.
  for (engine::Transform* child : Find(piggy, "Panel/Bar/CheckPoints")->GetTransform().Children())
    markers += child->Object().ActiveSelf() && !child->Object().IsDestroyed() ? 1 : 0;
  EXPECT_EQ(markers, 2);
}

// Before: four rewards (a bundle's coins and three boosters) ran past both sides of the
// reward screen's panel.
TEST_F(ShopScreensTest, ABundlesFourRewardsFitTheRewardScreen) {
  auto* reward = manager->ShowUIOnTop<Game::RewardUI>(Game::RewardUI::Name);
  ASSERT_NE(reward, nullptr);
  reward->Setup({{ResourceID::Coin, 10000},
                 {ResourceID::Hint, 5},
                 {ResourceID::Time, 5},
                 {ResourceID::Undo, 5}},
                [] {});
  // Lets the show animation end, so the rectangles are measured at rest.
  RunFrames(20);
  const engine::ScreenRect panel =
      manager->GetScreenRect(Find(reward, "Panel")->GetComponent<engine::RectTransform>());
  ASSERT_EQ(reward->Rows().size(), 4u);
  for (engine::SceneObject* row : reward->Rows()) {
    const engine::ScreenRect r = manager->GetScreenRect(row->GetComponent<engine::RectTransform>());
    // Just the left and right edges are compared, and a row may touch the panel's edge exactly.
    EXPECT_GE(r.X, panel.X);
    EXPECT_LE(r.X + r.Width, panel.X + panel.Width);
  }
}

}  // namespace
