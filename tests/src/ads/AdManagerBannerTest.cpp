/*
 * Checks how the ad manager sizes, places, rebuilds, hides and reports its banner. Most tests set
 * a display, make a manager through the fixture, request the banner and settle, then compare the
 * live view on the network with the manager's own pixel position and the recorded events. Sizes
 * and view positions are in density units while the manager's position is in pixels, so the
 * expected values convert between the two with the display's density.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/ads/BannerView.h"
#include "src/ads/VelmothGameOpsUtils.h"
#include "tests/src/ads/AdManagerFixture.h"

namespace ads_test {
namespace {

using sdk::AdFormat;
using sdk::LoadOutcome;
using Velmoth::GameOps::AdDisplayMetrics;
using Velmoth::GameOps::VelmothGameOpsUtils;

// The inset lifts the lower edge of the safe area and shortens it by the same amount, so its top
// stays at the top of the screen: 2340 high with an inset of 66 gives y 66 and height 2274.
AdDisplayMetrics Display(int w, int h, float density, float dpi, float bottomInset = 0) {
  AdDisplayMetrics m;
  m.ScreenWidth = w;
  m.ScreenHeight = h;
  m.Density = density;
  m.Dpi = dpi;
  m.SafeArea = {0, bottomInset, static_cast<float>(w), static_cast<float>(h) - bottomInset};
  return m;
}

// The height in units picks the band, with 32 below 400 and 50 from there. A height of 90 needs a
// tall screen and a large diagonal: 1080 x 2340 pixels is 2577 along the diagonal, so 5.9 inches
// at 440 dpi and 6.5 at 396. The 719-unit row is over 13 inches across and still gets 50, so size
// alone is not enough.
TEST(VelmothGameOpsUtilsTest, TheDefaultBannerHeightFollowsTheScreen) {
  struct Row {
    const char* name;
    AdDisplayMetrics display;
    int height;
  };
  const Row rows[] = {
      // 2340 / 2.75 = 850.9 units high: the diagonal decides.
      {"1080 x 2340 at 2.75, 5.9 inches", Display(1080, 2340, 2.75f, 440), 50},
      {"1080 x 2340 at 2.75, 6.5 inches", Display(1080, 2340, 2.75f, 396), 90},
      {"399 units high", Display(360, 399, 1, 160), 32},
      {"400 units high", Display(360, 400, 1, 160), 50},
      {"719 units high", Display(360, 719, 1, 60), 50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The flag makes no difference to the height in these rows.
    EXPECT_EQ(VelmothGameOpsUtils::DefaultBannerHeight(false, row.display), row.height);
    EXPECT_EQ(VelmothGameOpsUtils::DefaultBannerHeight(true, row.display), row.height);
  }
}

class AdManagerBannerTest : public AdManagerFixture {
 protected:
  // Makes the manager, applies the banner configuration and requests the banner; the view
  // is made on the next frame.
  std::shared_ptr<sdk::BannerView> Build(bool padding, bool adaptive, int px = 0, int py = 0) {
    // Make replaces both the manager and the network, so the view returned at the end cannot be
    // left over from an earlier Build.
    Make(Settings(), padding, adaptive);
    manager->SetBannerPlacementId("null");
    manager->RefreshBannerConfigs(px, py, adaptive);
    // The count starts after the first refresh, so the 1 that tests expect stands for the making
    // of the view alone.
    updates = 0;
    manager->SubscribeBannerDidUpdateConfigs([this] { ++updates; });
    manager->RequestBanner();
    Settle();
    auto live = ads->LiveBanners();
    // Null means that no view is alive, so callers assert on the result before using it.
    return live.empty() ? nullptr : live.back();
  }
  int updates = 0;
};

// On the tall display the width is 1080 / 2.75 = 392 units and the height 850. Side padding of 10
// takes 20 off the width, giving 372, and the top edge is 850 - 50 - 5 = 795. In pixels the
// position is 10 * 2.75 = 27.5 across and (50 + 5) * 2.75 = 151.25 up. A bottom inset is already
// in pixels, so it is added without scaling: 61 * 2.75 + 66 = 233.75.
TEST_F(AdManagerBannerTest, SizesAndPositionsFollowTheConfigurationAndTheDisplay) {
  struct Row {
    const char* name;
    AdDisplayMetrics display;
    bool padding, adaptive;
    int px, py;
    int width, height;  // the view's size in units
    bool custom;        // placed at a position rather than anchored at the bottom
    int x, y;           // that position, in units from the top-left
    float posX, posY;   // BannerPositionInPixels
  };
  const AdDisplayMetrics tall = Display(1080, 2340, 2.75f, 440);
  const Row rows[] = {
      {"standard", tall, false, false, 0, 0, 320, 50, false, 0, 0, 0, 2.75f * 50},
      {"adaptive, full width", tall, false, true, 0, 0, 392, 61, false, 0, 0, 0, 61 * 2.75f},
      {"padding allowed, both 0, standard", tall, true, false, 0, 0, 320, 50, false, 0, 0, 0,
       2.75f * 50},
      {"padding allowed, both 0, adaptive", tall, true, true, 0, 0, 392, 61, false, 0, 0, 0,
       61 * 2.75f},
      {"standard with padding 10, 5", tall, true, false, 10, 5, 372, 50, true, 10, 850 - 50 - 5,
       27.5f, 2.75f * 55},
      // 360 units wide: the adaptive size is asked for 360 - 2 * 10.
      {"adaptive with padding 10 on 360 units", Display(1080, 1920, 3, 480), true, true, 10, 0, 340,
       53, true, 10, 640 - 53, 30, 3 * 53},
      {"padding not allowed", tall, false, true, 10, 5, 392, 61, false, 0, 0, 0, 61 * 2.75f},
      {"bottom inset", Display(1080, 2340, 2.75f, 440, 66), false, true, 0, 0, 392, 61, false, 0, 0,
       0, 61 * 2.75f + 66},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The manager reads this member through the callback that Make hands it, so it has to be set
    // before Build.
    display = row.display;
    auto view = Build(row.padding, row.adaptive, row.px, row.py);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Size().Width, row.width);
    EXPECT_EQ(view->Size().Height, row.height);
    EXPECT_EQ(view->Position() == sdk::AdPosition::Custom, row.custom);
    // The zeros in the anchored rows are not compared, since x and y count only for a custom
    // position.
    if (row.custom) {
      EXPECT_EQ(view->X(), row.x);
      EXPECT_EQ(view->Y(), row.y);
    }
    EXPECT_FLOAT_EQ(manager->BannerPositionInPixels().x, row.posX);
    EXPECT_FLOAT_EQ(manager->BannerPositionInPixels().y, row.posY);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(manager->IsBannerAdCreated());
  }
}

TEST_F(AdManagerBannerTest, RefreshingWithTheSameConfigurationChangesNothing) {
  display = Display(1080, 2340, 2.75f, 440);
  auto view = Build(true, true, 4, 2);
  ASSERT_TRUE(view);
  Settle();
  ASSERT_TRUE(manager->IsBannerAdActive());
  // Capturing starts after the banner is active, so the check for no lines covers the repeated
  // refresh alone.
  engine::LogCapture capture;
  manager->RefreshBannerConfigs(4, 2, true);
  Settle();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(ads->LiveBanners().back(), view);
  EXPECT_TRUE(capture.Lines().empty());

  // One unit of vertical padding is enough of a change to retire the view.
  manager->RefreshBannerConfigs(4, 3, true);
  EXPECT_TRUE(capture.Contains("Banner ad configs are updated! Let re-create banner ad!"));
  // Whether the new view has loaded by now is the network's thread's race to win: the
  // retired view is what the refresh must change.
  Settle();
  ASSERT_EQ(ads->LiveBanners().size(), 1u);
  EXPECT_NE(ads->LiveBanners().back(), view);
  EXPECT_TRUE(view->IsDestroyed());
  EXPECT_EQ(updates, 3);  // the refresh, then the new view
  EXPECT_TRUE(manager->IsBannerAdActive());
}

TEST_F(AdManagerBannerTest, RevenueBeforeTheFirstFrameIsReportedRightAfterTheRefresh) {
  display = Display(1080, 2340, 2.75f, 440);
  Make(Settings({{"adapters", {"com.google.ads.mediation.admob.AdMobAdapter"}}}), false, true);
  manager->SetBannerPlacementId("null");
  manager->RequestBanner();  // the view is made at once and loads
  Idle();                    // its loaded and paid notices both come before the next frame
  // The worker has already answered here, but nothing is reported until a frame runs on the test's
  // thread.
  EXPECT_TRUE(events.Named("OnBannerAdRefresh").empty());
  EXPECT_TRUE(events.Named("OnBannerAdPaid").empty());
  // A single frame has to deliver both events, with the refresh ahead of the revenue.
  Step();
  const std::string id = kBanner;
  const std::vector<std::string> expected = {
      "OnBannerAdRefresh(null," + id + ",com.google.ads.mediation.admob.AdMobAdapter,-1)",
      "OnBannerAdPaid(null," + id + ",com.google.ads.mediation.admob.AdMobAdapter,value,USD,1)"};
  std::vector<std::string> banner;
  // rfind from position 0 is a prefix test. It keeps the OnBannerAd events in call order and drops
  // others, such as BuildBannerAdRequest.
  for (const auto& c : events.Calls())
    if (c.rfind("OnBannerAd", 0) == 0) banner.push_back(c);
  EXPECT_EQ(banner, expected);

  // The next ad of the same view: its revenue once more, never twice.
  ads->ScriptLoad(AdFormat::Banner, LoadOutcome::Now("com.facebook.ads.FacebookAdapter"));
  // The load outcome is scripted before the refresh, so this second ad comes from the other
  // adapter and the events must name it.
  ads->LiveBanners().back()->Refresh();
  Settle(3);
  EXPECT_EQ(events.Count("OnBannerAdRefresh"), 2u);
  EXPECT_EQ(events.Count("OnBannerAdPaid"), 2u);
  EXPECT_EQ(events.Named("OnBannerAdPaid").back(),
            "OnBannerAdPaid(null," + id + ",com.facebook.ads.FacebookAdapter,value,USD,1)");
}

// The rebuilt banner is narrowed until its height fits the room under the limit, then centred: 350
// of 392 units leaves 42, so x is 21, and 321 leaves 71, so x is 35 after rounding down.
TEST_F(AdManagerBannerTest, ASafeTopBelowTheAdaptiveBannerRebuildsItInTheSafeArea) {
  struct Row {
    const char* name;
    float limit;
    int width;  // units: the width at which a 392 x 61 banner is as high as the room
    int x;
  };
  const Row rows[] = {
      // (150 / 2.75) = 54.5 units of room: 54.5 / (61 / 392) = 350.
      {"room of 54.5 units", 150, 350, 21},
      // 100 / 2.75 = 36.4 units: taken as 50, 50 / (61 / 392) = 321.
      {"room below 50 units", 100, 321, 35},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    display = Display(1080, 2340, 2.75f, 440);
    auto first = Build(false, true);
    ASSERT_TRUE(first);
    // The first banner reaches 167.75 pixels up, above both limits of 150 and 100, and that is
    // what makes the rebuild necessary.
    ASSERT_FLOAT_EQ(manager->BannerPositionInPixels().y, 61 * 2.75f);
    manager->SetSafeTopAdaptiveBanner(row.limit);
    Settle();
    const auto live = ads->LiveBanners();
    ASSERT_EQ(live.size(), 1u);
    const auto& view = live.back();
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(view->Size().Width, row.width);
    EXPECT_EQ(view->Position(), sdk::AdPosition::Custom);
    EXPECT_EQ(view->X(), row.x);
    // The table does not fix the height, so the expected position is worked out from the height
    // the view really has.
    const int h = view->Size().Height;
    EXPECT_EQ(view->Y(), static_cast<int>(2340 / 2.75f - static_cast<float>(h)));
    EXPECT_FLOAT_EQ(manager->BannerPositionInPixels().y, 2.75f * static_cast<float>(h));
    // The same limit again changes nothing.
    const int updatesBefore = updates;
    // Half a pixel of difference, such as 150 against 150.5, still counts as the same limit.
    manager->SetSafeTopAdaptiveBanner(row.limit + 0.5f);
    Settle();
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(ads->LiveBanners().back(), view);
  }
}

TEST_F(AdManagerBannerTest, HiddenStaysHiddenAcrossALoad) {
  display = Display(1080, 1920, 3, 480);
  Make(Settings(), false, true);
  // Hiding comes before there is a view, so the manager must remember it and apply it to the view
  // made later.
  manager->DeactiveBannerAd();
  manager->RequestBanner();
  Settle();
  auto view = ads->LiveBanners().back();
  EXPECT_FALSE(view->IsVisible());
  // Once the view exists, showing and hiding reach it at once, without a frame in between.
  manager->ActiveBannerAd();
  EXPECT_TRUE(view->IsVisible());
  manager->DeactiveBannerAd();
  EXPECT_FALSE(view->IsVisible());
}

TEST_F(AdManagerBannerTest, RepeatedRequestsAreRefusedAndAFailureIsReportedWithoutRetry) {
  Make(Settings(), false, false);
  // A load that never answers keeps the banner created but not active.
  ads->ScriptLoad(AdFormat::Banner, {LoadOutcome::Kind::Never});
  engine::LogCapture capture;
  manager->RequestBanner();
  manager->RequestBanner();
  EXPECT_TRUE(capture.Contains("Banner ad has been already requested!"));
  Settle();
  EXPECT_TRUE(manager->IsBannerAdCreated());
  EXPECT_FALSE(manager->IsBannerAdActive());

  // A new manager is needed because the first one still holds its unanswered banner. Make also
  // clears the events and starts a new log, so the counts below belong to this half only.
  Make(Settings(), false, false);
  ads->ScriptLoad(AdFormat::Banner, LoadOutcome::Failure(3, "No fill."));
  manager->RequestBanner();
  Settle();
  capture.Clear();
  // A failed banner still counts as created, so asking again is refused instead of starting a new
  // load.
  manager->RequestBanner();
  EXPECT_TRUE(capture.Contains("Banner ad is already created!"));
  EXPECT_EQ(events.Named("OnBannerAdFailedToLoad"),
            (std::vector<std::string>{std::string("OnBannerAdFailedToLoad(") + kBanner +
                                      ",Code: 3, Message: No fill., Domain: "
                                      "com.google.android.gms.ads)"}));
  EXPECT_FALSE(manager->IsBannerAdActive());
  // Twenty frames of one second leave room for a delayed retry; the single load record shows that
  // none came.
  for (int i = 0; i < 20; ++i) Settle(1, 1.0);
  EXPECT_EQ(log->Recent("mobile_ads", "banner_load").size(), 1u);
}

TEST_F(AdManagerBannerTest, AClickOnTheBannerIsReportedWithItsNetwork) {
  Make(Settings(), false, true);
  manager->SetBannerPlacementId("null");
  manager->RequestBanner();
  Settle();
  ads->LiveBanners().back()->Click();
  Settle();
  EXPECT_EQ(events.Named("OnBannerAdClicked"),
            (std::vector<std::string>{std::string("OnBannerAdClicked(null,") + kBanner + "," +
                                      kGoogle + ")"}));
  // The click must not cause another ad request to be built.
  EXPECT_EQ(events.Count("BuildBannerAdRequest"), 1u);
}

}  // namespace
}  // namespace ads_test
