#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ads/IAdSurface.h"
#include "sdk/ads/MobileAds.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using sdk::AdFormat;
using sdk::LoadOutcome;
using sdk::ShowOutcome;

json FastSettings(json extra = json::object()) {
  json s = {{"initialize_after_ms", 0}, {"load_latency_ms", 0}, {"show_duration_ms", 20},
            {"paid_after_ms", 5},       {"late_reward_ms", 10}, {"banner_refresh_ms", 0}};
  s.update(extra);
  return json{{"seed", 7}, {"mobile_ads", s}};
}

// What one ad's handlers heard, in order, and on which threads.
struct Heard {
  std::mutex Mutex;
  std::vector<std::string> Notices;
  bool OffCaller = true;
  std::thread::id Caller = std::this_thread::get_id();

  void Add(std::string n) {
    std::lock_guard lock(Mutex);
    Notices.push_back(std::move(n));
    if (std::this_thread::get_id() == Caller) OffCaller = false;
  }
  std::vector<std::string> Get() {
    std::lock_guard lock(Mutex);
    return Notices;
  }
};

sdk::FullscreenAd::Handlers Listen(Heard& heard) {
  sdk::FullscreenAd::Handlers h;
  h.OnAdFullScreenContentOpened = [&] { heard.Add("opened"); };
  h.OnAdFullScreenContentClosed = [&] { heard.Add("closed"); };
  h.OnAdFullScreenContentFailed = [&](const sdk::AdError& e) {
    heard.Add("failed:" + std::to_string(e.Code));
  };
  h.OnAdPaid = [&](const sdk::AdValue& v) { heard.Add(v.CurrencyCode.empty() ? "paid?" : "paid"); };
  h.OnAdImpressionRecorded = [&] { heard.Add("impression"); };
  h.OnAdClicked = [&] { heard.Add("clicked"); };
  return h;
}

class MobileAdsTest : public ::testing::Test {
 protected:
  void Make(json settings = FastSettings()) {
    ads.reset();
    ads = std::make_unique<sdk::MobileAds>(sdk::SdkSettings(settings), log);
  }
  void Idle() { ASSERT_TRUE(ads->Dispatcher().WaitIdle(5s)); }

  // Loads one ad of `format` and waits for the answer.
  std::shared_ptr<sdk::FullscreenAd> LoadOne(AdFormat format,
                                             std::optional<sdk::AdError>* error = nullptr) {
    std::shared_ptr<sdk::FullscreenAd> got;
    std::optional<sdk::AdError> err;
    auto done = [&](std::shared_ptr<sdk::FullscreenAd> ad, std::optional<sdk::AdError> e) {
      got = std::move(ad);
      err = std::move(e);
    };
    if (format == AdFormat::Interstitial) ads->LoadInterstitialAd("unit", {}, done);
    if (format == AdFormat::Rewarded) ads->LoadRewardedAd("unit", {}, done);
    if (format == AdFormat::AppOpen)
      ads->LoadAppOpenAd("unit", sdk::ScreenOrientation::Portrait, {}, done);
    Idle();
    if (error) *error = err;
    return got;
  }

  sdk::SdkLog log;
  std::unique_ptr<sdk::MobileAds> ads;
};

TEST_F(MobileAdsTest, InitialisesOnItsWorkerOrNever) {
  Make();
  std::thread::id on;
  ads->Initialize([&] { on = std::this_thread::get_id(); });
  Idle();
  EXPECT_NE(on, std::thread::id());
  EXPECT_NE(on, std::this_thread::get_id());

  Make(FastSettings({{"initialize", "never"}}));
  bool called = false;
  ads->Initialize([&] { called = true; });
  Idle();
  EXPECT_FALSE(called);
  EXPECT_EQ(log.Recent("mobile_ads", "initialize").size(), 2u);
}

TEST_F(MobileAdsTest, ScriptedLoadsAnswerAsScriptedAndAreLogged) {
  struct Row {
    const char* name;
    LoadOutcome outcome;
    bool ad;
    std::optional<int> code;
  };
  const Row rows[] = {
      {"fill", LoadOutcome::Now("com.google.ads.mediation.admob.AdMobAdapter"), true, {}},
      {"fail", LoadOutcome::Failure(2, "Network error."), false, 2},
      {"empty", {LoadOutcome::Kind::Empty, 0, "", "", 0}, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Make();
    ads->ScriptLoad(AdFormat::Interstitial, row.outcome);
    std::optional<sdk::AdError> error;
    auto ad = LoadOne(AdFormat::Interstitial, &error);
    EXPECT_EQ(ad != nullptr, row.ad);
    EXPECT_EQ(error.has_value(), row.code.has_value());
    if (error && row.code) {
      EXPECT_EQ(error->Code, *row.code);
    }
    if (ad) {
      EXPECT_EQ(ad->GetResponseInfo().MediationAdapterClassName, row.outcome.Adapter);
    }
    ASSERT_FALSE(log.Recent("mobile_ads", "load").empty());
    EXPECT_EQ(log.Recent("mobile_ads", "load").back()["data"]["ad_unit_id"], "unit");
  }
}

TEST_F(MobileAdsTest, LoadsThatDoNotFillFailWithTheConfiguredCodes) {
  Make(FastSettings(
      {{"fill_rate", 0}, {"failure_codes", {{0, "Internal error."}, {1, "Invalid request."}}}}));
  std::set<int> codes;
  for (int i = 0; i < 20; ++i) {
    std::optional<sdk::AdError> error;
    EXPECT_FALSE(LoadOne(AdFormat::Rewarded, &error));
    ASSERT_TRUE(error);
    codes.insert(error->Code);
    EXPECT_EQ(error->Message, error->Code == 0 ? "Internal error." : "Invalid request.");
  }
  EXPECT_EQ(codes, (std::set<int>{0, 1}));
}

TEST_F(MobileAdsTest, ALoadThatNeverAnswersCallsNothing) {
  Make();
  ads->ScriptLoad(AdFormat::Rewarded, {LoadOutcome::Kind::Never});
  bool called = false;
  ads->LoadRewardedAd("unit", {}, [&](auto, auto) { called = true; });
  Idle();
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.Recent("mobile_ads", "load_answer").empty());
}

TEST_F(MobileAdsTest, DrawnOutcomesAreTheSameUnderOneSeed) {
  auto run = [&] {
    Make(FastSettings(
        {{"fill_rate", 0.5}, {"adapters", {"a.google.A", "b.other.B", "c.facebook.C"}}}));
    std::vector<std::string> seen;
    for (int i = 0; i < 12; ++i) {
      std::optional<sdk::AdError> error;
      auto ad = LoadOne(AdFormat::Interstitial, &error);
      seen.push_back(ad ? ad->GetResponseInfo().MediationAdapterClassName : error->Message);
    }
    return seen;
  };
  const auto first = run();
  EXPECT_EQ(first, run());
  EXPECT_NE(std::count(first.begin(), first.end(), "No fill."), 0);
  EXPECT_NE(std::count(first.begin(), first.end(), "No fill."), 12);
}

TEST_F(MobileAdsTest, ShowOutcomesSendTheirNoticesInOrderOnTheWorker) {
  struct Row {
    ShowOutcome outcome;
    std::vector<std::string> notices;
    int rewards;
  };
  const Row rows[] = {
      {ShowOutcome::Watch, {"opened", "impression", "paid", "closed"}, 1},
      {ShowOutcome::CloseEarly, {"opened", "impression", "closed", "paid"}, 0},
      {ShowOutcome::FailToShow, {"failed:4"}, 0},
      {ShowOutcome::NeverClose, {"opened", "impression", "paid"}, 0},
      {ShowOutcome::RewardAfterClose, {"opened", "impression", "paid", "closed"}, 1},
      {ShowOutcome::DuplicateClose, {"opened", "impression", "paid", "closed", "closed"}, 1},
      {ShowOutcome::DuplicateReward, {"opened", "impression", "paid", "closed", "closed"}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(sdk::ToString(row.outcome));
    Make(FastSettings({{"paid_after_ms", row.outcome == ShowOutcome::CloseEarly ? 15 : 5}}));
    auto ad = LoadOne(AdFormat::Rewarded);
    ASSERT_TRUE(ad);
    Heard heard;
    ad->SetHandlers(Listen(heard));
    ads->ScriptShow(AdFormat::Rewarded, row.outcome);
    std::atomic<int> rewards{0};
    ad->Show([&](const sdk::Reward& r) {
      EXPECT_EQ(r.Type, "coins");
      ++rewards;
    });
    Idle();
    EXPECT_EQ(heard.Get(), row.notices);
    EXPECT_EQ(rewards, row.rewards);
    EXPECT_TRUE(heard.OffCaller);
  }
}

TEST_F(MobileAdsTest, ALateRewardComesAfterTheClose) {
  Make();
  auto ad = LoadOne(AdFormat::Rewarded);
  Heard heard;
  ad->SetHandlers(Listen(heard));
  ads->ScriptShow(AdFormat::Rewarded, ShowOutcome::RewardAfterClose);
  ad->Show([&](const sdk::Reward&) { heard.Add("reward"); });
  Idle();
  const auto n = heard.Get();
  ASSERT_EQ(n.size(), 5u);
  EXPECT_EQ(n[3], "closed");
  EXPECT_EQ(n[4], "reward");
}

TEST_F(MobileAdsTest, AShownAdCannotBeShownAgainAndDisconnectedHandlersHearNothing) {
  Make();
  auto ad = LoadOne(AdFormat::Interstitial);
  Heard heard;
  ad->SetHandlers(Listen(heard));
  ad->Show();
  Idle();
  ad->Show();
  Idle();
  EXPECT_EQ(heard.Get().back(), "failed:1");
  ad->ClearHandlers();
  ad->ScriptedClose();
  Idle();
  EXPECT_EQ(heard.Get().back(), "failed:1");
  EXPECT_EQ(ads->LastShown(AdFormat::Interstitial), ad);
}

// A surface that records what it was asked to draw and lets the test press its buttons.
struct RecordingSurface : sdk::IAdSurface {
  void ShowFullscreenPanel(const sdk::FullscreenAdPanel& panel, PanelHooks hooks) override {
    Panels.push_back(panel);
    Hooks = std::move(hooks);
  }
  void ShowBanner(uint64_t id, const sdk::AdRect& rect, const std::string& label) override {
    Banners[id] = rect;
    Labels[id] = label;
  }
  void HideBanner(uint64_t id) override { Hidden.push_back(id); }
  void RemoveBanner(uint64_t id) override { Banners.erase(id); }

  std::vector<sdk::FullscreenAdPanel> Panels;
  PanelHooks Hooks;
  std::map<uint64_t, sdk::AdRect> Banners;
  std::map<uint64_t, std::string> Labels;
  std::vector<uint64_t> Hidden;
};

TEST_F(MobileAdsTest, InTheWindowTheRewardComesWithTheCountdownAndTheCloseWithTheButton) {
  for (bool watchToTheEnd : {true, false}) {
    SCOPED_TRACE(watchToTheEnd ? "countdown ended" : "closed early");
    Make();
    RecordingSurface surface;
    ads->SetSurface(&surface);
    auto ad = LoadOne(AdFormat::Rewarded);
    Heard heard;
    ad->SetHandlers(Listen(heard));
    int rewards = 0;
    std::mutex m;
    ad->Show([&](const sdk::Reward&) {
      std::lock_guard lock(m);
      ++rewards;
    });
    Idle();
    ASSERT_EQ(surface.Panels.size(), 1u);
    EXPECT_EQ(surface.Panels[0].Format, AdFormat::Rewarded);
    EXPECT_FLOAT_EQ(surface.Panels[0].CountdownSeconds, 0.02f);
    EXPECT_EQ(heard.Get(), (std::vector<std::string>{"opened", "impression", "paid"}));
    if (watchToTheEnd) surface.Hooks.CountdownEnded();
    surface.Hooks.Closed();
    Idle();
    EXPECT_EQ(heard.Get().back(), "closed");
    std::lock_guard lock(m);
    EXPECT_EQ(rewards, watchToTheEnd ? 1 : 0);
  }
}

TEST_F(MobileAdsTest, BannerViewsHaveTheirSizeInPixelsAndAreDrawnAtTheBottom) {
  Make();
  ads->SetDisplayMetrics([] { return sdk::DisplayMetrics{2.75f, 1080, 2340}; });
  RecordingSurface surface;
  ads->SetSurface(&surface);
  auto standard = ads->CreateBannerView("b", sdk::AdSize::Banner(), sdk::AdPosition::Bottom);
  EXPECT_FLOAT_EQ(standard->GetHeightInPixels(), 50 * 2.75f);
  EXPECT_FLOAT_EQ(standard->GetWidthInPixels(), 320 * 2.75f);
  auto adaptive =
      ads->CreateBannerView("b",
                            sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(
                                sdk::AdSize::kFullWidth),
                            sdk::AdPosition::Bottom);
  EXPECT_EQ(adaptive->Size().Width, 392);  // 1080 / 2.75
  EXPECT_EQ(adaptive->Size().Height, 61);
  adaptive->LoadAd({});
  ASSERT_EQ(surface.Banners.size(), 1u);
  const sdk::AdRect r = surface.Banners.begin()->second;
  EXPECT_FLOAT_EQ(r.Y, 0);
  EXPECT_FLOAT_EQ(r.Height, 61 * 2.75f);
  adaptive->SetPosition(10, 100);
  EXPECT_FLOAT_EQ(surface.Banners.begin()->second.Y, 2340 - 100 * 2.75f - 61 * 2.75f);
  adaptive->Hide();
  EXPECT_EQ(surface.Hidden.size(), 1u);
  adaptive->Destroy();
  EXPECT_TRUE(surface.Banners.empty());
  EXPECT_EQ(ads->LiveBanners().size(), 1u);
}

TEST_F(MobileAdsTest, ABannerLoadAnswersLoadedThenPaidWithItsAdapter) {
  Make(FastSettings({{"adapters", {"com.google.ads.mediation.admob.AdMobAdapter"}}}));
  auto view = ads->CreateBannerView("b", sdk::AdSize::Banner(), sdk::AdPosition::Bottom);
  std::mutex m;
  std::vector<std::string> heard;
  sdk::BannerView::Handlers h;
  h.OnBannerAdLoaded = [&] {
    std::lock_guard lock(m);
    heard.push_back("loaded:" + view->GetResponseInfo().MediationAdapterClassName);
  };
  h.OnAdPaid = [&](const sdk::AdValue& v) {
    std::lock_guard lock(m);
    EXPECT_GE(v.Value, 1000);
    heard.push_back("paid");
  };
  h.OnBannerAdLoadFailed = [&](const sdk::AdError& e) {
    std::lock_guard lock(m);
    heard.push_back("failed:" + e.ToString());
  };
  view->SetHandlers(h);
  view->LoadAd({});
  Idle();
  ads->ScriptLoad(AdFormat::Banner, LoadOutcome::Failure(3, "No fill."));
  view->Refresh();
  Idle();
  std::lock_guard lock(m);
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "loaded:com.google.ads.mediation.admob.AdMobAdapter", "paid",
                       "failed:Code: 3, Message: No fill., Domain: com.google.android.gms.ads"}));
}

TEST_F(MobileAdsTest, TheRequestConfigurationCarriesTheTestDevices) {
  Make();
  ads->SetRequestConfiguration({{"a", "", "b"}});
  LoadOne(AdFormat::Interstitial);
  EXPECT_EQ(log.Recent("mobile_ads", "load").back()["data"]["test_device_ids"],
            json({"a", "", "b"}));
}

TEST_F(MobileAdsTest, AnAdKeptBeyondTheNetworkDoesNothing) {
  Make();
  auto ad = LoadOne(AdFormat::Interstitial);
  ads.reset();
  ad->Show();
  ad->ScriptedClose();
  SUCCEED();
}

}  // namespace
}  // namespace sdk_test
