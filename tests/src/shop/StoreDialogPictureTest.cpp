#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/gfx/Image.h"
#include "sdk/store/IStoreListener.h"
#include "sdk/store/PlatformStore.h"
#include "src/shop/StoreCanvasDialog.h"
#include "tests/support/GlFixture.h"

namespace shoptest {
namespace {

using namespace std::chrono_literals;

class QuietListener : public sdk::IStoreListener {
 public:
  void OnInitialized() override {}
  void OnInitializeFailed(sdk::InitializationFailureReason, const std::string&) override {}
  sdk::PurchaseProcessingResult ProcessPurchase(const sdk::PurchaseReport&) override {
    return sdk::PurchaseProcessingResult::Complete;
  }
  void OnPurchaseFailed(const std::string&, sdk::PurchaseFailureReason) override {}
  void OnPurchaseDeferred(const std::string&) override {}
};

// The store's dialog in a real (hidden) window, photographed. Skipped where no OpenGL 3.3
// context can be made; the picture goes to the test's folder (or VELMOTH_SCREENSHOT_DIR).
class StoreDialogPictureTest : public testing_support::GlFixture<> {
 protected:
  StoreDialogPictureTest() {
    windowWidth = 540;
    windowHeight = 960;
  }
};

TEST_F(StoreDialogPictureTest, TheDialogIsDrawnOverTheGameWithItsPanelAndButtons) {
  sdk::SdkLog log;
  QuietListener listener;
  sdk::PlatformStore store(
      sdk::SdkSettings(nlohmann::json{
          {"platform_store",
           {{"latency_ms", 0},
            {"products",
             {{"velmoth.coins_1000", {{"title", "1,000 Coins"}, {"price", "$0.99"}}}}}}}}),
      log, {});
  auto* dialog = Game::StoreCanvasDialog::Create(world);
  store.SetDialog(dialog);
  store.Initialize({"velmoth.coins_1000"}, &listener);
  ASSERT_TRUE(store.Dispatcher().WaitIdle(5s));
  store.InitiatePurchase("velmoth.coins_1000");
  ASSERT_TRUE(dialog->IsOpen());
  RenderFrame();
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  const std::string path = SaveScreenshot(*image, "store_dialog");
  // The canvas is laid out at 1080 x 1920 and drawn at half that: the panel spans
  // x 55..485, y 305..655; Cancel sits at (175, 370), Buy at (365, 370).
  const engine::Color dim = At(*image, 20, 20);
  const engine::Color panel = At(*image, 70, 640);
  const engine::Color buy = At(*image, 300, 395);
  const engine::Color cancel = At(*image, 110, 395);
  EXPECT_GT(panel.r, 0.9f) << path;
  EXPECT_GT(panel.g, 0.9f);
  EXPECT_LT(dim.r + dim.g + dim.b, 1.2f) << "the game is dimmed behind the dialog";
  EXPECT_LT(buy.r, 0.2f) << "Buy is green";
  EXPECT_GT(buy.g, 0.4f);
  EXPECT_GT(cancel.r, 0.7f) << "Cancel is light grey";
  EXPECT_LT(std::abs(cancel.r - cancel.b), 0.05f);
  store.SetDialog(nullptr);
}

}  // namespace
}  // namespace shoptest
