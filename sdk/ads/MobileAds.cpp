/*
 * Acts as the entry point of the ads SDK: it owns the network, keeps the app-wide settings and
 * creates ads and banners. The three full-screen loads meet in Load, which picks the outcome at
 * the call and delivers it later through a posted task. Ads and banners get only a weak reference
 * to the network, so they turn inert once it is gone. _mutex guards the settings and the banner
 * list, and is released before logging.
 */
#include "sdk/ads/MobileAds.h"

namespace sdk {

using json = nlohmann::json;

MobileAds::MobileAds(const SdkSettings& settings, SdkLog& log)
    : _network(std::make_shared<AdNetwork>(settings, log)) {}

// Shuts the dispatcher down while the network still exists, because queued tasks here and in the
// ad classes use a raw pointer to it.
MobileAds::~MobileAds() {
  _network->Dispatcher().Shutdown();
}

void MobileAds::Initialize(std::function<void()> onInitialized) {
  _network->Log("initialize");
  // The call is on record by now, but in this mode onInitialized is dropped and never runs.
  if (_network->InitializeNever()) return;
  // A raw pointer, since a shared_ptr inside a queued task could keep the network alive beyond
  // this object.
  AdNetwork* net = _network.get();
  _network->Post(
      [net, onInitialized = std::move(onInitialized)] {
        net->Log("initialized",
                 {{"adapters", {{"com.google.android.gms.ads.MobileAds", "ready"}}}});
        if (onInitialized) onInitialized();
      },
      _network->InitializeAfterMs());
}

void MobileAds::SetRequestConfiguration(const RequestConfiguration& configuration) {
  {
    // The block ends the lock before the log call, so the mutex covers just the assignment.
    std::lock_guard lock(_mutex);
    _configuration = configuration;
  }
  _network->Log("request_configuration", {{"test_device_ids", configuration.TestDeviceIds}});
}

RequestConfiguration MobileAds::GetRequestConfiguration() const {
  // Returns a copy made under the lock; a reference could be read while another thread sets a new
  // configuration.
  std::lock_guard lock(_mutex);
  return _configuration;
}

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
  _network->Log("ios_app_pause_on_background", {{"pause", pause}});
}

// The volume is stored and logged as given, without limiting its range.
void MobileAds::SetApplicationVolume(float volume) {
  {
    std::lock_guard lock(_mutex);
    _volume = volume;
  }
  _network->Log("application_volume", {{"volume", volume}});
}

void MobileAds::SetApplicationMuted(bool muted) {
  {
    std::lock_guard lock(_mutex);
    _muted = muted;
  }
  _network->Log("application_muted", {{"muted", muted}});
}

float MobileAds::ApplicationVolume() const {
  std::lock_guard lock(_mutex);
  return _volume;
}

bool MobileAds::ApplicationMuted() const {
  std::lock_guard lock(_mutex);
  return _muted;
}

void MobileAds::LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                   LoadCompletion completion) {
  Load(AdFormat::Interstitial, adUnitId, request, std::move(completion));
}

void MobileAds::LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                               LoadCompletion completion) {
  Load(AdFormat::Rewarded, adUnitId, request, std::move(completion));
}

void MobileAds::LoadAppOpenAd(const std::string& adUnitId, ScreenOrientation orientation,
                              const AdRequest& request, LoadCompletion completion) {
  (void)orientation;  // the test ads are drawn for the window as it is
  Load(AdFormat::AppOpen, adUnitId, request, std::move(completion));
}

// The outcome is taken here, not in the task, so scripted outcomes follow the order of the calls.
// Answers may still overtake each other: a load with latency 800 answers after a later one with
// 100.
void MobileAds::Load(AdFormat format, const std::string& adUnitId, const AdRequest& request,
                     LoadCompletion completion) {
  const LoadOutcome outcome = _network->NextLoad(format);
  const char* what = outcome.What == LoadOutcome::Kind::Fill    ? "fill"
                     : outcome.What == LoadOutcome::Kind::Fail  ? "fail"
                     : outcome.What == LoadOutcome::Kind::Empty ? "empty"
                                                                : "never";
  // GetRequestConfiguration and ApplicationMuted lock _mutex themselves, so Load must not be
  // called with it held.
  _network->Log("load", {{"format", ToString(format)},
                         {"ad_unit_id", adUnitId},
                         {"keywords", request.Keywords},
                         {"extras", request.Extras},
                         {"test_device_ids", GetRequestConfiguration().TestDeviceIds},
                         {"muted", ApplicationMuted()},
                         {"outcome", what}});
  // The load is logged, but its completion is never called; a caller that must go on needs its own
  // timeout.
  if (outcome.What == LoadOutcome::Kind::Never) return;
  AdNetwork* net = _network.get();
  std::weak_ptr<AdNetwork> weak = _network;
  _network->Post(
      [net, weak, format, adUnitId, outcome, completion = std::move(completion)] {
        // Fill sets the ad and Fail sets the error. Empty leaves both unset, so a completion must
        // test the ad itself and not take a missing error for success.
        std::shared_ptr<FullscreenAd> ad;
        std::optional<AdError> error;
        if (outcome.What == LoadOutcome::Kind::Fill)
          ad = std::make_shared<FullscreenAd>(weak, format, adUnitId, outcome.Adapter);
        else if (outcome.What == LoadOutcome::Kind::Fail)
          error = AdError{outcome.Code, outcome.Message};
        json data = {{"format", ToString(format)}, {"ad_unit_id", adUnitId}};
        if (ad) data["adapter"] = outcome.Adapter;
        if (error) data["error"] = error->ToString();
        // Logged before the completion runs, so the answer's record precedes whatever the callback
        // logs on this thread.
        net->Log("load_answer", std::move(data));
        if (completion) completion(std::move(ad), std::move(error));
      },
      outcome.LatencyMs);
}

std::shared_ptr<BannerView> MobileAds::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                        AdPosition position) {
  auto view = std::make_shared<BannerView>(_network, adUnitId, size, position, 0, 0);
  // Locked only after the view is built, since its constructor reads the metrics and writes a log
  // record. The list holds the view weakly: the caller owns it, and dropping the last reference
  // ends it.
  std::lock_guard lock(_mutex);
  _banners.push_back(view);
  return view;
}

std::shared_ptr<BannerView> MobileAds::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                        int x, int y) {
  // An explicit position means AdPosition::Custom; with an edge anchor, x and y would be ignored.
  auto view = std::make_shared<BannerView>(_network, adUnitId, size, AdPosition::Custom, x, y);
  std::lock_guard lock(_mutex);
  _banners.push_back(view);
  return view;
}

std::shared_ptr<FullscreenAd> MobileAds::LastShown(AdFormat format) const {
  return _network->LastShown(format);
}

// Lists the banners in the order they were added. The returned pointers keep their views alive for
// as long as the caller holds them.
std::vector<std::shared_ptr<BannerView>> MobileAds::LiveBanners() const {
  std::vector<std::shared_ptr<BannerView>> live;
  std::lock_guard lock(_mutex);
  // Released and destroyed views are skipped, but their entries stay in the list.
  for (const auto& weak : _banners)
    if (auto view = weak.lock(); view && !view->IsDestroyed()) live.push_back(view);
  return live;
}

}  // namespace sdk
