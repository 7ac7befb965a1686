#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdTypes.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/FullscreenAd.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

class IAdSurface;

// Stand-in for the ad network SDK (Google Mobile Ads with mediation): initialisation, the
// request configuration, full-screen loads (interstitial, rewarded, app-open) and banner
// views. Settings, section "mobile_ads" (defaults in brackets):
//   "initialize"          "success" | "never" (no initialisation notice) ["success"]
//   "initialize_after_ms" delay of the initialisation notice [100]
//   "load_latency_ms"     delay of a load answer, n or [min, max] [[100, 600]]
//   "fill_rate"           share of loads that fill [1]; the rest fail with an error drawn
//                         from "failure_codes", [code, message] pairs [[[3, "No fill."]]]
//   "network_error_rate"  share of loads that fail with 2 "Network error." first [0]
//   "adapters"            mediation adapter class names, one drawn per load
//                         [["com.google.ads.mediation.admob.AdMobAdapter"]]
//   "show"                how shows end, a ShowOutcome name (watch, close_early,
//                         fail_to_show, never_close, reward_after_close, duplicate_close,
//                         duplicate_reward) ["watch"]
//   "show_duration_ms"    the full-screen countdown [5000]
//   "paid_after_ms"       the paid notice after opening (or a banner load) [300]
//   "paid_rate"           share of shows and banner loads that send a paid notice [1]
//   "late_reward_ms"      the reward after the close in reward_after_close [300]
//   "paid_micros"         test revenue per ad in micro-USD, n or [min, max] [[1000, 40000]]
//   "reward_type", "reward_amount"  the rewarded ads' reward ["coins", 10]
//   "banner_refresh_ms"   a loaded banner loads its next ad after this; 0 never [60000]
// Tests script single loads and shows (ScriptLoad, ScriptShow), which go before the drawn
// ones. Every callback comes on the stand-in's worker thread; every request and notice is a
// record of the SDK log (sdk "mobile_ads"). Destroying it stops the worker and drops the
// answers not yet given; ad objects kept beyond it do nothing.
class MobileAds {
 public:
  static constexpr const char* kSdkName = AdNetwork::kSdkName;
  // A load's answer: an ad, or an error, or (rarely, on a device) neither.
  using LoadCompletion =
      std::function<void(std::shared_ptr<FullscreenAd> ad, std::optional<AdError> error)>;

  MobileAds(const SdkSettings& settings, SdkLog& log);
  ~MobileAds();
  MobileAds(const MobileAds&) = delete;
  MobileAds& operator=(const MobileAds&) = delete;

  // `onInitialized` runs on the worker once the SDK has started (never with "never").
  void Initialize(std::function<void()> onInitialized);
  void SetRequestConfiguration(const RequestConfiguration& configuration);
  RequestConfiguration GetRequestConfiguration() const;
  void SetiOSAppPauseOnBackground(bool pause);
  void SetApplicationVolume(float volume);
  void SetApplicationMuted(bool muted);
  float ApplicationVolume() const;
  bool ApplicationMuted() const;

  void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                          LoadCompletion completion);
  void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                      LoadCompletion completion);
  void LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation,
                     const AdRequest& request, LoadCompletion completion);
  // A banner view anchored at an edge, or at (x, y) units from the screen's top-left.
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                               AdPosition position);
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, int x,
                                               int y);
  // The last full-screen ad of `format` that was shown, or null; for tests.
  std::shared_ptr<FullscreenAd> LastShown(AdFormat format) const;
  // The banner views made so far that are not destroyed, newest last.
  std::vector<std::shared_ptr<BannerView>> LiveBanners() const;

  // Where test ads are drawn (main thread); none: headless. Not owned.
  void SetSurface(IAdSurface* surface) { _network->SetSurface(surface); }
  // The display banners are laid out on; none: 1080 × 1920 at density 1.
  void SetDisplayMetrics(std::function<DisplayMetrics()> metrics) {
    _network->SetDisplayMetrics(std::move(metrics));
  }

  // Scripts the next load or show of `format`, ahead of the drawn ones.
  void ScriptLoad(AdFormat format, LoadOutcome outcome) { _network->ScriptLoad(format, outcome); }
  void ScriptShow(AdFormat format, ShowOutcome outcome) { _network->ScriptShow(format, outcome); }

  SdkDispatcher& Dispatcher() { return _network->Dispatcher(); }

 private:
  void Load(AdFormat format, const std::string& adUnitId, const AdRequest& request,
            LoadCompletion completion);

  std::shared_ptr<AdNetwork> _network;
  mutable std::mutex _mutex;
  RequestConfiguration _configuration;
  float _volume = 1;
  bool _muted = false;
  std::vector<std::weak_ptr<BannerView>> _banners;
};

}  // namespace sdk
