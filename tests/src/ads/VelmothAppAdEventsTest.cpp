/*
 * Checks how the app host passes ad notices on to analytics and to its own events, and how it sets
 * up and ends its ad manager. MakeWithAds builds an app on test doubles and keeps raw pointers to
 * its analytics and ad manager, which are good only while that app lives. Tests then call the
 * app's notice methods, sometimes from another thread, and run frames so that queued work gets its
 * turn. The outcome is read from the report lines, the raised events and the manager's state.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ads/MobileAds.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "src/ads/AdManager.h"
#include "tests/src/services/VelmothAppFixture.h"

namespace ads_test {
namespace {

using Velmoth::GameOps::AdManager;
using Velmoth::GameOps::AdManagerSettings;
using Velmoth::GameOps::IMainAppService;

// The analytics manager with its ad reports written down, one line each.
class AdReportingAnalytics : public services_test::ScriptedAppAnalytics {
 public:
  using ScriptedAppAnalytics::ScriptedAppAnalytics;
  using V = std::string_view;

  void LogBIAdRequestFailed(V p, V f, V u, V e) override { Add("RequestFailed", p, f, u, e); }
  void LogBIAdImpressionBanner(V p, V pl, V u, V n, float e) override {
    Add("ImpressionBanner", p, pl, u, n, e);
  }
  void LogBIAdClickBanner(V p, V pl, V u, V n) override { Add("ClickBanner", p, pl, u, n); }
  void LogBIAdValueBanner(V p, V pl, V u, V n, float v, V c, int32_t pr) override {
    Add("ValueBanner", p, pl, u, n, v, c, pr);
  }
  void LogBIAdImpressionInterstitial(V p, V pl, V u, V n, int32_t k, float e) override {
    Add("ImpressionInterstitial", p, pl, u, n, k, e);
  }
  void LogBIAdClickInterstitial(V p, V pl, V u, V n, int32_t k) override {
    Add("ClickInterstitial", p, pl, u, n, k);
  }
  void LogBIAdValueInterstitial(V p, V pl, V u, V n, int32_t k, float v, V c, int32_t pr) override {
    Add("ValueInterstitial", p, pl, u, n, k, v, c, pr);
  }
  void LogBIAdImpressionRewarded(V p, V pl, V u, V n, int32_t k, float e) override {
    Add("ImpressionRewarded", p, pl, u, n, k, e);
  }
  void LogBIAdClickRewarded(V p, V pl, V u, V n, int32_t k) override {
    Add("ClickRewarded", p, pl, u, n, k);
  }
  void LogBIAdValueRewarded(V p, V pl, V u, V n, int32_t k, float v, V c, int32_t pr) override {
    Add("ValueRewarded", p, pl, u, n, k, v, c, pr);
  }

  // There is no lock on this list, so reports must come on one thread; OffMain shows a test
  // whether they did.
  std::vector<std::string> Reports;
  // Taken when the object is built, so the thread that makes the app counts as the main one.
  std::thread::id MainThread = std::this_thread::get_id();
  int OffMain = 0;

 private:
  template <class... A>
  void Add(std::string_view name, const A&... args) {
    if (std::this_thread::get_id() != MainThread) ++OffMain;
    // fmt prints a float in its shortest form, so -1.0f becomes "-1" and 0.25f becomes "0.25"; the
    // expected lines rely on this.
    std::string line = fmt::format("{}(", name);
    bool first = true;
    ((line += (first ? "" : ",") + fmt::format("{}", args), first = false), ...);
    Reports.push_back(line + ")");
  }
};

// The banner values a remote fetch brought.
class RemoteBannerValues : public services_test::ScriptedRemoteConfigService {
 public:
  // True for one key only, and only while Adaptive is set; every other key reads false.
  bool GetBoolean(std::string_view key) const override {
    return key == "use_adaptive_banner" && Adaptive;
  }
  int64_t GetLong(std::string_view key) const override {
    if (key == "padding_banner_x_value") return PaddingX;
    if (key == "padding_banner_y_value") return PaddingY;
    return 0;
  }
  bool Adaptive = false;
  int64_t PaddingX = 0, PaddingY = 0;
};

// An ad manager that counts its clean-ups.
class CountingAdManager : public AdManager {
 public:
  using AdManager::AdManager;
  // Replaces the base class's clean-up instead of adding to it, so the only effect is the count.
  void CleanUp() override { ++*CleanUps; }
  // Shared, so that a test holding a copy can still read the count after the manager has been
  // destroyed.
  std::shared_ptr<int> CleanUps = std::make_shared<int>(0);
};

class VelmothAppAdEventsTest : public services_test::VelmothAppFixture {
 protected:
  VelmothAppAdEventsTest() {
    ads = std::make_unique<sdk::MobileAds>(
        sdk::SdkSettings(nlohmann::json{{"mobile_ads", {{"initialize_after_ms", 0}}}}), log);
  }
  // This body runs before the fixture's members are destroyed, so apps left in the world go while
  // the ads, remote values and reachability they were given still exist.
  ~VelmothAppAdEventsTest() override {
    for (engine::ObjectId id : objects) world.DestroyImmediate(world.FindById(id));
    objects.clear();
  }

  App* MakeWithAds() {
    auto setup = MakeSetup();
    setup.RemoteConfigs = &remote;
    setup.MakeAnalytics = [this](int32_t timeout, IMainAppService&) {
      auto made = std::make_unique<AdReportingAnalytics>(timeout);
      made->Interstitials = 3;
      made->Rewardeds = 7;
      reports = made.get();
      return made;
    };
    setup.MakeAdManager = [this](const AdManagerSettings& s, IMainAppService& host) {
      given = s;
      auto made = std::make_unique<CountingAdManager>(
          s.EnablePaddingBanner, s.UseAdaptiveBanner, s.BannerAdId, s.InterstitialAdId,
          s.RewardedAdId, s.OpenAdId, host, s.HideBannerWhenAppPaused,
          s.HideBannerWhenAppLowPerformance, s.PauseAppOnBackgroundIOS, *ads);
      cleanUps = made->CleanUps;
      manager = made.get();
      return made;
    };
    setup.Reachability = &reachability;
    return Make(std::move(setup));
  }

  // Runs `call` on a thread of its own, as the ad network's worker calls.
  template <class F>
  void OffThread(F call) {
    // Joining before the return lets `call` capture locals by reference, and means its notices
    // have all been made when the test goes on.
    std::thread t(call);
    t.join();
  }

  sdk::SdkLog log;
  std::unique_ptr<sdk::MobileAds> ads;
  RemoteBannerValues remote;
  AdReportingAnalytics* reports = nullptr;
  CountingAdManager* manager = nullptr;
  std::optional<AdManagerSettings> given;
  std::shared_ptr<int> cleanUps;
  Velmoth::GameOps::InternetReachability reachability;
};

TEST_F(VelmothAppAdEventsTest, TheHostMakesTheAdManagerFromAppConfigs) {
  SetConfig("enable_padding_banner", "True");
  SetConfig("ios_hide_banner_ad_when_app_low_perf", "True");
  // The empty piece between the two semicolons is kept: the expected list has three entries, the
  // middle one empty.
  SetConfig("test_devices", "DEVICE-A;;DEVICE-B");
  App* app = MakeWithAds();
  // `given` stays empty until the host calls the ad manager factory. The assertion stops the test
  // in that case, because the lines below read through the optional without checking it.
  ASSERT_TRUE(given.has_value());
  EXPECT_TRUE(given->EnablePaddingBanner);
  EXPECT_TRUE(given->UseAdaptiveBanner);
  EXPECT_EQ(given->BannerAdId, "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(given->InterstitialAdId, "ca-app-pub-3940256099942544/1033173712");
  EXPECT_EQ(given->RewardedAdId, "ca-app-pub-3940256099942544/5224354917");
  EXPECT_EQ(given->OpenAdId, "ca-app-pub-3940256099942544/9257395921");
  EXPECT_FALSE(given->HideBannerWhenAppPaused);
  EXPECT_TRUE(given->HideBannerWhenAppLowPerformance);
  EXPECT_FALSE(given->PauseAppOnBackgroundIOS);
  EXPECT_EQ(app->AdManager(), manager);
  EXPECT_EQ(app->AdPlatform(), "admob");
  EXPECT_EQ(manager->BannerPlacementId(), "null");
  EXPECT_EQ(manager->AdEventsListener(), app);
  EXPECT_EQ(ads->GetRequestConfiguration().TestDeviceIds,
            (std::vector<std::string>{"DEVICE-A", "", "DEVICE-B"}));
}

TEST_F(VelmothAppAdEventsTest, NoMediationIsPlatformNoneAndNoTestDevicesMakeNoCall) {
  SetConfig("enable_admob_mediation", "False");
  App* app = MakeWithAds();
  EXPECT_EQ(app->AdPlatform(), "none");
  EXPECT_TRUE(log.Recent("mobile_ads", "request_configuration").empty());
}

TEST_F(VelmothAppAdEventsTest, RemoteBannerValuesReachTheAdManagerAndItIsCleanedUpAtTheEnd) {
  // Two rounds with the same fetched paddings, 12 and 4. Where the config allows padding they
  // reach the manager; where it doesn't, both stay 0. Each round builds its own app and destroys
  // it again.
  for (bool paddingAllowed : {true, false}) {
    SCOPED_TRACE(paddingAllowed ? "padding allowed" : "padding not allowed");
    SetConfig("enable_padding_banner", paddingAllowed ? "True" : "False");
    remote.Adaptive = false;
    remote.PaddingX = 12;
    remote.PaddingY = 4;
    App* app = MakeWithAds();
    app->ShouldApplyFetchedConfigs();
    EXPECT_EQ(manager->PaddingBannerX(), paddingAllowed ? 12 : 0);
    EXPECT_EQ(manager->PaddingBannerY(), paddingAllowed ? 4 : 0);
    EXPECT_FALSE(manager->IsUsingAdaptiveBanner());
    // The manager is destroyed along with the app, so its count has to be read through this shared
    // copy and not through `manager`.
    auto count = cleanUps;
    world.DestroyImmediate(&app->Object());
    // The app is already gone; dropping its id keeps the fixture's destructor from looking it up
    // again.
    objects.clear();
    EXPECT_EQ(*count, 1);
  }
}

TEST_F(VelmothAppAdEventsTest, MainThreadNoticesReportToAnalyticsThenRaiseTheirEvent) {
  App* app = MakeWithAds();
  std::vector<std::string> raised;
  app->evtBannerAdRefresh.Subscribe([&](const std::string& u, const std::string& n) {
    raised.push_back("BannerAdRefresh " + u + " " + n);
  });
  app->evtInterstitialAdShow.Subscribe(
      [&](const std::string& p, const std::string&, const std::string&) {
        raised.push_back("InterstitialAdShow " + p);
      });
  app->evtRewardedAdUserEarned.Subscribe(
      [&](const std::string& p, const std::string&, const std::string&) {
        raised.push_back("RewardedAdUserEarned " + p);
      });
  // Subscribed to catch a wrong event: none of the notices below should raise it, and the expected
  // list has no such line.
  app->evtRewardedAdShow.Subscribe(
      [&](const std::string& p, const std::string&, const std::string&) {
        raised.push_back("RewardedAdShow " + p);
      });
  app->evtInterstitialAdFailedToLoad.Subscribe(
      [&](const std::string& u) { raised.push_back("InterstitialAdFailedToLoad " + u); });
  OffThread([&] {
    app->OnBannerAdRefresh("null", "b", "net", -1);
    app->OnInterstitialAdImpression("level", "i", "net", -1);
    // Amounts come in millionths of the currency: 1500000 is reported as 1.5, 250000 as 0.25 and
    // 40000 as 0.04.
    app->OnInterstitialAdPaid("level", "i", "net", 1500000, "USD", 1);
    app->OnRewardedAdImpression("revive", "r", "net", -1);
    app->OnRewardedAdPaid("revive", "r", "net", 250000, "EUR", 3);
    app->OnBannerAdPaid("null", "b", "net", 40000, "USD", 1);
    app->OnInterstitialAdFailedToLoad("i", "No fill.");
  });
  EXPECT_TRUE(reports->Reports.empty()) << "nothing runs before the main thread's turn";
  RunFrames(2);
  // Reports keep the order of the notices. Interstitial and rewarded lines carry the counts 3 and
  // 7 set in MakeWithAds, while banner lines have no count.
  EXPECT_EQ(reports->Reports, (std::vector<std::string>{
                                  "ImpressionBanner(admob,null,b,net,-1)",
                                  "ImpressionInterstitial(admob,level,i,net,3,-1)",
                                  "ValueInterstitial(admob,level,i,net,3,1.5,USD,1)",
                                  "ImpressionRewarded(admob,revive,r,net,7,-1)",
                                  "ValueRewarded(admob,revive,r,net,7,0.25,EUR,3)",
                                  "ValueBanner(admob,null,b,net,0.04,USD,1)",
                                  "RequestFailed(admob,interstitial,i,No fill.)",
                              }));
  EXPECT_EQ(reports->OffMain, 0);
  EXPECT_EQ(raised, (std::vector<std::string>{"BannerAdRefresh b net", "InterstitialAdShow level",
                                              "RewardedAdUserEarned revive",
                                              "InterstitialAdFailedToLoad i"}));
}

TEST_F(VelmothAppAdEventsTest, LoadFailuresWhileOfflineAreNeitherReportedNorRaised) {
  App* app = MakeWithAds();
  // Has to come before the notices, since being offline is what should silence them.
  reachability.Set(Velmoth::GameOps::InternetReachability::State::NotReachable, "test");
  int raised = 0;
  app->evtBannerAdFailedToLoad.Subscribe([&](const std::string&) { ++raised; });
  app->evtRewardedAdFailedToLoad.Subscribe([&](const std::string&) { ++raised; });
  app->OnBannerAdFailedToLoad("b", "Network error.");
  app->OnRewardedAdFailedToLoad("r", "Network error.");
  app->OnInterstitialAdFailedToLoad("i", "Network error.");
  RunFrames(2);
  EXPECT_TRUE(reports->Reports.empty());
  EXPECT_EQ(raised, 0);
}

TEST_F(VelmothAppAdEventsTest, DirectNoticesRaiseOnTheCallersThread) {
  App* app = MakeWithAds();
  // Starts as the id of no thread, so if the event is never raised the comparison with the
  // caller's id fails.
  std::thread::id on;
  app->evtRewardedAdShow.Subscribe([&](const std::string&, const std::string&, const std::string&) {
    on = std::this_thread::get_id();
  });
  std::thread::id caller;
  OffThread([&] {
    caller = std::this_thread::get_id();
    app->OnRewardedAdShow("p", "r", "net");
  });
  // No frame has been run by now, so the event must have been raised inside the call itself. This
  // kind of notice makes no analytics report.
  EXPECT_EQ(on, caller);
  EXPECT_TRUE(reports->Reports.empty());
}

TEST_F(VelmothAppAdEventsTest, AnImpressionQuotesTheCountCopiedAtTheLastClose) {
  App* app = MakeWithAds();
  reports->Interstitials = 4;  // the analytics manager has counted the ad now closing
  // The app still holds the 3 it took while being made, so this impression quotes 3 although
  // analytics already says 4. The close below copies the 4, and the impression after it quotes
  // that.
  app->OnInterstitialAdImpression("a", "i", "net", -1);
  RunFrames(1);
  app->OnInterstitialAdClosed("a", "i");
  RunFrames(1);
  app->OnInterstitialAdImpression("b", "i", "net", -1);
  RunFrames(1);
  EXPECT_EQ(reports->Reports,
            (std::vector<std::string>{"ImpressionInterstitial(admob,a,i,net,3,-1)",
                                      "ImpressionInterstitial(admob,b,i,net,4,-1)"}));
  EXPECT_EQ(app->InterstitialAdNumber(), 4);
}

}  // namespace
}  // namespace ads_test
