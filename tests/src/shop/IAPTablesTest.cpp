/*
 * Checks how JSON table text becomes shop entries, first by handing it straight to
 * IAPTables::Parse, then by running a whole shop's LoadIAPs. The parser tests read the captured
 * log as closely as the result, since a refused entry shows only there. The loading tests take
 * their shop from ShopFixture, over either the project's assets or small tables put in place
 * before the shop is rebuilt, and then look at the entries, the store's recorded calls and the
 * screens.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "src/shop/IAPTables.h"
#include "tests/src/shop/ShopFixture.h"
#include "tests/src/shop/ShopTables.h"

namespace shoptest {
namespace {

using Game::IAPData;
using Game::PurchaseType;
using Game::ResourceID;

TEST(IAPTablesTest, AnEntryThatDoesNotReadIsLoggedByTableAndEntryAndLeftOut) {
  struct Row {
    const char* name;
    const char* entry;
    const char* logged;
  };
  // Each entry breaks one rule, so the logged reason is not in doubt. The USD rows carry a
  // BundleID, apart from the one testing its absence, because a store entry without an id is
  // itself refused. TypeBundle 2 is refused although three names are listed, so its numbers are
  // not positions in that list.
  const Row rows[] = {
      {"resource twice",
       R"({"Name":"Bad","TypePurchase":"USD","BundleID":"b","ResourceIDs":["Coin","Coin"],"Values":[1,2]})",
       "names the resource Coin twice"},
      {"unknown resource name",
       R"({"Name":"Bad","TypePurchase":"USD","BundleID":"b","ResourceIDs":["Gems"],"Values":[1]})",
       "resource \"Gems\" is not one of None, Coin, Hint, Time, Undo"},
      {"unknown resource number",
       R"({"Name":"Bad","TypePurchase":"USD","BundleID":"b","ResourceIDs":[7],"Values":[1]})",
       "resource 7 is not one of"},
      {"unknown purchase type",
       R"({"Name":"Bad","TypePurchase":"Gold","BundleID":"b","ResourceIDs":[],"Values":[]})",
       "TypePurchase \"Gold\" is not one of Free, Coin, Ads, USD"},
      {"purchase type number", R"({"Name":"Bad","TypePurchase":4,"ResourceIDs":[],"Values":[]})",
       "TypePurchase 4 is not one of"},
      {"bundle type 2",
       R"({"Name":"Bad","TypePurchase":0,"TypeBundle":2,"ResourceIDs":[],"Values":[]})",
       "TypeBundle 2 is not one of Normal, Bundle, Offer"},
      {"values short",
       R"({"Name":"Bad","TypePurchase":"Free","ResourceIDs":["Coin","Hint"],"Values":[1]})",
       "has 2 ResourceIDs but 1 Values"},
      {"negative value",
       R"({"Name":"Bad","TypePurchase":"Free","ResourceIDs":["Coin"],"Values":[-5]})",
       "is not a whole number from 0"},
      {"store entry without id",
       R"({"Name":"Bad","TypePurchase":"USD","ResourceIDs":["Coin"],"Values":[5]})",
       "has no BundleID"},
      {"name not text", R"({"Name":5,"TypePurchase":"Free","ResourceIDs":[],"Values":[]})",
       "Name is not a text"},
      {"not an object", R"([1])", "is not an object"},
  };
  const std::string good =
      R"({"Name":"Good","TypePurchase":"Free","ResourceIDs":["Coin"],"Values":[30]})";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh capture for each row, so that the count of one error below belongs to this row
    // alone.
    engine::LogCapture log;
    // The bad entry sits between two good ones: it is entry 1 counting from 0, and the second Good
    // shows that reading goes on after a refusal.
    auto entries =
        Game::IAPTables::Parse("Data/shop_data", "[" + good + "," + row.entry + "," + good + "]");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Name, "Good");
    EXPECT_EQ(entries[1].Name, "Good");
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("[IAPManager] Data/shop_data entry 1"), std::string::npos)
        << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find(row.logged), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("left out"), std::string::npos);
  }
}

TEST(IAPTablesTest, NamesAndNumbersBothRead) {
  // Numbers and names mix even within one list: TypePurchase 3 reads as USD, and resource 2 as
  // Time, so ResourceIDs comes out as Hint, Time, Undo with Values matched by position.
  auto entries = Game::IAPTables::Parse(
      "t", R"([{"Order":4,"Name":"N","TypePurchase":3,"TypeBundle":"Offer","BundleID":"x",
               "ResourceIDs":["Hint",2,"Undo"],"Values":[1,2,3],"Price":"$1","Tag":"hot",
               "ExpireDate":"01/31/2027 23:59:59"}])");
  ASSERT_EQ(entries.size(), 1u);
  const IAPData& e = entries[0];
  EXPECT_EQ(e.Order, 4);
  EXPECT_EQ(e.TypePurchase, PurchaseType::USD);
  EXPECT_EQ(e.TypeBundle, Game::BunbleType::Offer);
  EXPECT_EQ(e.ResourceIDs,
            (std::vector<ResourceID>{ResourceID::Hint, ResourceID::Time, ResourceID::Undo}));
  EXPECT_EQ(e.Values, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(e.ExpireDate, "01/31/2027 23:59:59");
}

TEST(IAPTablesTest, ATableThatIsNotAnArrayIsEmptyAndSaysSo) {
  engine::LogCapture log;
  // The object at the top level is not taken as a single entry; the caller gets an empty list and
  // the log names the table.
  EXPECT_TRUE(Game::IAPTables::Parse("Data/offer_data", R"({"Name":"x"})").empty());
  EXPECT_TRUE(log.Contains("Data/offer_data is not a JSON array"));
}

class IAPTablesLoadTest : public ShopFixture {};

TEST_F(IAPTablesLoadTest, OurOwnTablesLoadWithoutAnErrorAndHoldEveryKindOfEntry) {
  engine::LogCapture log;
  // `tables` is empty here, so the fixture set no reader and the shop reads its assets.
  shop->LoadIAPs();
  // Errors()[0] is evaluated only when the check fails, so an empty list is never indexed.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
  auto count = [&](PurchaseType type) {
    return std::count_if(shop->ShopData().begin(), shop->ShopData().end(),
                         [&](const IAPData& e) { return e.TypePurchase == type; });
  };
  EXPECT_EQ(count(PurchaseType::Free), 1);
  EXPECT_EQ(count(PurchaseType::Ads), 1);
  EXPECT_GE(count(PurchaseType::USD), 5);
  EXPECT_TRUE(std::any_of(shop->ShopData().begin(), shop->ShopData().end(), [](const IAPData& e) {
    return e.TypeBundle == Game::BunbleType::Bundle;
  }));
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(shop->OfferData().empty());
  for (const IAPData& offer : shop->OfferData()) {
    EXPECT_FALSE(offer.ExpireDate.empty()) << offer.Name;
    // Item must find offers by BundleID too, not just the entries of ShopData.
    EXPECT_TRUE(shop->Item(offer.BundleID));
  }
  // At least two tiers, so that the loop makes at least one comparison; each tier must hold
  // strictly more than the one before.
  ASSERT_GE(shop->PiggyData().size(), 2u);
  for (size_t i = 1; i < shop->PiggyData().size(); ++i)
    EXPECT_GT(shop->PiggyData()[i].Values[0], shop->PiggyData()[i - 1].Values[0]);
  EXPECT_EQ(store.calls.size(), 1u);
}

TEST_F(IAPTablesLoadTest, ARepeatedBundleIdOrAMissingTableLeavesTheRestOfTheShopOpen) {
  tables = TestTables();
  tables.erase("Data/offer_data");
  // The piggy table reuses a shop product's id.
  tables["Data/piggy_data"] = R"([
    {"Name": "Piggy", "TypePurchase": "USD", "BundleID": "test.coins", "ResourceIDs": ["Coin"], "Values": [1500]},
    {"Name": "Piggy", "TypePurchase": "USD", "BundleID": "test.piggy", "ResourceIDs": ["Coin"], "Values": [3000]}
  ])";
  // The fixture's constructor already built a shop while `tables` was empty. The reader is set
  // only in MakeShop, so the shop has to be built again after the tables are filled.
  MakeShop();
  engine::LogCapture log;
  shop->LoadIAPs();
  auto errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Data/offer_data could not be loaded"), std::string::npos) << errors[0];
  EXPECT_NE(
      errors[1].find("Data/piggy_data entry 0 (\"Piggy\") repeats the BundleID \"test.coins\""),
      std::string::npos)
      << errors[1];
  EXPECT_TRUE(shop->OfferData().empty());
  ASSERT_EQ(shop->PiggyData().size(), 1u);
  EXPECT_EQ(shop->PiggyData()[0].BundleID, "test.piggy");
  // The entry loaded first keeps the id: test.coins still holds 1000, not the 1500 of the refused
  // piggy tier.
  EXPECT_EQ(shop->Item("test.coins")->Values[0], 1000);
  // Only USD entries are registered, and sorted: test.coins comes before test.pack, the reverse of
  // their table order. test.offer is absent along with its table.
  EXPECT_EQ(store.calls, std::vector<std::string>{"Initialize(test.coins,test.pack,test.piggy)"});
  shop->onShop();
  // No coins, all five shop entries, no offers.
  EXPECT_EQ(screens.calls.back(), "ShowShop(0,5,0)");
}

}  // namespace
}  // namespace shoptest
