/*
 * Plays test ads on the canvas surface of a headless world and checks what the player would see:
 * the countdown, the open panel, the close button and the visible banners. The rewarded flow runs
 * once through an ad manager and once on the network object itself. Load answers come from the
 * network's dispatcher, so the tests wait for it to be idle before they read a loaded ad, then run
 * the world forward to move the countdown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "src/ads/AdCanvasSurface.h"
#include "src/ads/AdServices.h"
#include "tests/src/services/ScriptedAppService.h"
#include "tests/support/WorldFixture.h"

namespace ads_test {
namespace {

using namespace std::chrono_literals;
using Velmoth::GameOps::AdCanvasSurface;
using Velmoth::GameOps::AdManagerSettings;
using Velmoth::GameOps::AdServices;

// The test ads in the window: the ad network draws on the canvas surface of a headless
// world, and the ad manager made by AdServices plays through it.
class AdCanvasSurfaceTest : public testing_support::WorldFixture {
 protected:
  // Zero delays let a load answer as soon as the worker gets to it. The show length of 2000 ms is
  // what the countdown text shows as "2".
  AdCanvasSurfaceTest()
      : settings(nlohmann::json{{"mobile_ads",
                                 {{"initialize_after_ms", 0},
                                  {"load_latency_ms", 0},
                                  {"show_duration_ms", 2000},
                                  {"paid_after_ms", 0},
                                  {"banner_refresh_ms", 0}}}}),
        services(settings, log, world, true) {}

  // One frame of the world with the host's main-thread queue, after the network's worker.
  void Frame() {
    // A fatal assertion leaves only this helper, so after a 5 s timeout the calling test still
    // goes on.
    ASSERT_TRUE(services.Network().Dispatcher().WaitIdle(5s));
    app.Queue.Drain();
    RunFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  AdCanvasSurface* Surface() { return world.Find("AdCanvas")->GetComponent<AdCanvasSurface>(); }

  // Members are built in this order: settings and log must exist before services, whose
  // constructor takes them, and they outlive it on destruction.
  sdk::SdkSettings settings;
  sdk::SdkLog log;
  AdServices services;
  services_test::ScriptedAppService app{world.Routines()};
};

TEST_F(AdCanvasSurfaceTest,
       ARewardedAdInTheWindowRewardsAtTheEndOfItsCountdownAndClosesByItsButton) {
  AdManagerSettings s;
  s.RewardedAdId = "ca-app-pub-3940256099942544/5224354917";
  s.InterstitialAdId = "i";
  s.OpenAdId = "o";
  s.BannerAdId = "b";
  auto manager = services.ManagerFactory()(s, app);
  Frame();
  manager->RequestRewardedAd(false);
  Frames(3);
  ASSERT_TRUE(manager->IsRewardedAdLoaded());
  std::atomic<int> rewards{0};
  std::optional<bool> closed;
  manager->ShowRewardedAd(
      "revive", [&](const std::string&, double) { ++rewards; }, [&](bool r) { closed = r; }, false);
  Frames(2);
  AdCanvasSurface* surface = Surface();
  ASSERT_TRUE(surface->IsPanelOpen());
  ASSERT_NE(surface->CountdownText(), nullptr);
  EXPECT_EQ(surface->CountdownText()->GetText(), "2");
  EXPECT_TRUE(manager->IsPlayingFullscreenlAds());
  // 2.1 s is just past the 2 s countdown. The frames after it let the worker finish and drain what
  // it queued.
  RunSeconds(2.1f);
  Frames(2);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(closed.has_value()) << "the ad stays until the player closes it";
  surface->CloseButton()->Click();
  Frames(3);
  EXPECT_FALSE(surface->IsPanelOpen());
  EXPECT_EQ(closed, std::optional<bool>(true));
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdCanvasSurfaceTest, ClosingBeforeTheCountdownEndsGrantsNothing) {
  auto& network = services.Network();
  std::shared_ptr<sdk::FullscreenAd> ad;
  network.LoadRewardedAd("r", {}, [&](auto a, auto) { ad = a; });
  // The load callback fills `ad`, so the dispatcher must be idle before the pointer is read.
  ASSERT_TRUE(network.Dispatcher().WaitIdle(5s));
  ASSERT_TRUE(ad);
  std::atomic<int> closedNotices{0};
  sdk::FullscreenAd::Handlers h;
  h.OnAdFullScreenContentClosed = [&] { ++closedNotices; };
  ad->SetHandlers(h);
  std::atomic<int> rewards{0};
  ad->Show([&](const sdk::Reward&) { ++rewards; });
  RunSeconds(1);
  Surface()->CloseButton()->Click();
  // The close came 1 s into a 2 s countdown. Running on to 3 s passes the moment at which a reward
  // would have been given.
  RunSeconds(2);
  Frame();
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(closedNotices, 1);
}

TEST_F(AdCanvasSurfaceTest, BannerViewsAreDrawnWhileShown) {
  auto& network = services.Network();
  auto view = network.CreateBannerView("b", sdk::AdSize::Banner(), sdk::AdPosition::Bottom);
  view->LoadAd({});
  AdCanvasSurface* surface = Surface();
  EXPECT_EQ(surface->VisibleBanners(), 1u);
  view->Hide();
  EXPECT_EQ(surface->VisibleBanners(), 0u);
  view->Show();
  EXPECT_EQ(surface->VisibleBanners(), 1u);
  view->Destroy();
  // Hide and Show are checked at once, but the count after Destroy is read only after a frame.
  Frame();
  EXPECT_EQ(surface->VisibleBanners(), 0u);
}

}  // namespace
}  // namespace ads_test
