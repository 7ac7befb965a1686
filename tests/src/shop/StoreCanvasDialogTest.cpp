#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "sdk/store/IStoreListener.h"
#include "sdk/store/PlatformStore.h"
#include "src/shop/StoreCanvasDialog.h"
#include "tests/support/WorldFixture.h"

namespace shoptest {
namespace {

using namespace std::chrono_literals;

// What the store told the game, in order.
class NoticeList : public sdk::IStoreListener {
 public:
  std::vector<std::string> notices;
  // Initialisation leaves no trace in the list, so it holds purchase notices only.
  void OnInitialized() override {}
  void OnInitializeFailed(sdk::InitializationFailureReason, const std::string&) override {}
  sdk::PurchaseProcessingResult ProcessPurchase(const sdk::PurchaseReport& r) override {
    notices.push_back("report:" + r.ProductId);
    return sdk::PurchaseProcessingResult::Complete;
  }
  void OnPurchaseFailed(const std::string& id, sdk::PurchaseFailureReason reason) override {
    notices.push_back("failed:" + id + ":" + std::string(ToString(reason)));
  }
  void OnPurchaseDeferred(const std::string& id) override { notices.push_back("deferred:" + id); }
};

// The store stand-in drawing its dialog on the canvas of a headless world.
class StoreCanvasDialogTest : public testing_support::WorldFixture {
 protected:
  StoreCanvasDialogTest()
      : store(sdk::SdkSettings(nlohmann::json{
                  {"platform_store",
                   {{"latency_ms", 0},
                    {"products",
                     {{"velmoth.coins_1000", {{"title", "1,000 Coins"}, {"price", "$0.99"}}}}}}}}),
              log, {}) {
    dialog = StoreCanvasDialog();
    store.SetDialog(dialog);
    store.Initialize({"velmoth.coins_1000"}, &notices);
    // Lets initialisation finish before a test starts its first purchase.
    Idle();
  }
  // The store holds a plain pointer to a dialog created in the world, so it is cleared before
  // teardown goes on.
  ~StoreCanvasDialogTest() override { store.SetDialog(nullptr); }
  Game::StoreCanvasDialog* StoreCanvasDialog() { return Game::StoreCanvasDialog::Create(world); }
  // A timeout fails the test but returns only from Idle; the caller carries on.
  void Idle() { ASSERT_TRUE(store.Dispatcher().WaitIdle(5s)); }

  // Members are destroyed in reverse order, so the store goes before the log and the listener it
  // was given.
  sdk::SdkLog log;
  NoticeList notices;
  sdk::PlatformStore store;
  Game::StoreCanvasDialog* dialog = nullptr;
};

TEST_F(StoreCanvasDialogTest, TheDialogShowsProductAndPriceAndItsButtonsAnswerTheStore) {
  struct Row {
    const char* name;
    bool buy;
    std::string notice;
  };
  const Row rows[] = {{"buy", true, "report:velmoth.coins_1000"},
                      {"cancel", false, "failed:velmoth.coins_1000:UserCancelled"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both rows share one store and one listener, so the first row's notice must not count in the
    // second.
    notices.notices.clear();
    store.InitiatePurchase("velmoth.coins_1000");
    RunFrame();
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->TitleText()->GetText(), "1,000 Coins");
    EXPECT_EQ(dialog->PriceText()->GetText(), "$0.99");
    EXPECT_NE(world.Find("StoreCanvas"), nullptr);
    (row.buy ? dialog->BuyButton() : dialog->CancelButton())->Click();
    RunFrame();
    Idle();
    EXPECT_FALSE(dialog->IsOpen());
    // The button is gone once the dialog closes, so it has to be fetched again for each purchase.
    EXPECT_EQ(dialog->BuyButton(), nullptr);
    // Comparing the whole list also rules out a second notice for the same press.
    EXPECT_EQ(notices.notices, std::vector<std::string>{row.notice});
  }
}

TEST_F(StoreCanvasDialogTest, ADialogLeftOpenWhenTheWindowGoesCancelsThePurchase) {
  store.InitiatePurchase("velmoth.coins_1000");
  ASSERT_TRUE(dialog->IsOpen());
  // Detached first, so that the store is not left pointing at a dialog whose canvas is destroyed
  // on the next line.
  store.SetDialog(nullptr);
  world.Destroy(world.Find("StoreCanvas"));
  RunFrame();
  Idle();
  // No button was pressed, yet the purchase ends with the same notice as Cancel instead of staying
  // open.
  EXPECT_EQ(notices.notices, std::vector<std::string>{"failed:velmoth.coins_1000:UserCancelled"});
}

}  // namespace
}  // namespace shoptest
