#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "src/services/AppConfigs.h"
#include "src/services/IAdEventsListener.h"
#include "src/services/IAdManager.h"
#include "src/services/IAppAnalytics.h"
#include "src/services/IMainAppService.h"
#include "src/services/IRemoteConfigService.h"
#include "src/services/InternetReachability.h"
#include "src/services/NotificationManager.h"
#include "src/services/RemoteConfigsManager.h"
#include "src/services/VelmothTrackingTransparency.h"

namespace engine {
class World;
}

namespace sdk {
class FirebaseApp;
class LocalNotifications;
}  // namespace sdk

namespace Velmoth::GameOps {

// What the host reads from "app_configs" for the ad manager it has made (the constructor's
// arguments in their order, without the host itself).
struct AdManagerSettings {
  bool EnablePaddingBanner = false;
  bool UseAdaptiveBanner = false;
  std::string BannerAdId;
  std::string InterstitialAdId;
  std::string RewardedAdId;
  std::string OpenAdId;
  bool HideBannerWhenAppPaused = false;
  bool HideBannerWhenAppLowPerformance = false;
  bool PauseAppOnBackgroundIOS = false;
};

// What the owner of the SDKs hands the host when it adds it to its scene object. Every
// member may be left empty: the host then goes without that service and says so once.
struct VelmothAppSetup {
  // Reads a text resource by name; empty: engine::Resources::LoadText.
  std::function<engine::Result<std::string>(std::string_view)> LoadText;
  // The Firebase platform's readiness check; none: the host never becomes Firebase-ready.
  sdk::FirebaseApp* Firebase = nullptr;
  // The remote configuration service the manager drives and the host reads the banner
  // values from; none: no remote configuration manager.
  IRemoteConfigService* RemoteConfigs = nullptr;
  // The platform's local notifications service; none: the notification manager does nothing.
  sdk::LocalNotifications* Notifications = nullptr;
  // Makes the ad manager (the settings read from "app_configs", the host); none: no ads,
  // and AdPlatform stays "none".
  std::function<std::unique_ptr<IAdManager>(const AdManagerSettings&, IMainAppService&)>
      MakeAdManager;
  // Makes the analytics manager with its agents (session time-out in seconds, the host);
  // none: no analytics, and the ad counts stay 0.
  std::function<std::unique_ptr<IAppAnalytics>(int32_t, IMainAppService&)> MakeAnalytics;
  // The device's internet reachability, which must outlive the host; none: always online.
  const InternetReachability* Reachability = nullptr;
};

// The long-lived host of the app services: one component on a scene object of its own
// ("VelmothApp", which the host makes persistent across scene loads) that the game flow
// makes at start-up (Create).
//
// Creation (Awake): a second host logs "Velmoth instance is already created!" and stays
// inert. The first becomes Instance(), asks the Firebase platform whether it is ready (the
// answer comes later, on the main thread), reads "app_configs", makes the analytics manager
// (through the setup's factory), the remote configuration manager, the notification manager
// and the tracking-
// permission component on a child object "VelmothTrackingTransparency". Once Firebase is
// ready it registers the default remote values and initialises the manager; each report of
// the analytics user properties starts a routine that runs the first fetch once the manager
// is initialised. The ad manager is made through the setup's MakeAdManager, right after the
// analytics manager; without one AdManager is none and AdPlatform "none".
//
// Each frame (Update): the frame-rate watch over intervals of fps_update_interval seconds
// (an average below 48 enters the low-performance state, 48 or more leaves it) and the day
// watch (the local day of the month). The engine's pause, focus and quit reach the host's
// events; focus lost counts as paused, and a state already seen raises nothing.
//
// Threads: main thread, except RunOnMainThread and the Subscribe/UnSubscribe calls, which
// may come from any thread. Dies with its object at the end of the process.
class VelmothApp : public engine::Component, public IMainAppService, public IAdEventsListener {
  VELMOTH_COMPONENT(VelmothApp)

 public:
  // The frame-rate line of the low-performance state: averages below it are low.
  static constexpr int32_t kNormalPerformanceFps = 48;

  // Makes the root object "VelmothApp" in `world` and the host on it (which runs its
  // creation at once); the host, or the inert second one.
  static VelmothApp* Create(engine::World& world, VelmothAppSetup setup);

  explicit VelmothApp(VelmothAppSetup setup = {});
  ~VelmothApp() override;

  // The single live host; null before the first and after it died.
  static VelmothApp* Instance() { return _instance.load(); }

  // IMainAppService.
  void RunOnMainThread(std::function<void()> action) override;
  engine::RoutineHandle StartRoutine(engine::Routine routine) override;
  void StopRoutine(const engine::RoutineHandle& handle) override;
  bool IsAppPaused() const override { return _isAppPaused; }
  bool ShouldMuteVideoAd() override;
  bool IsFirebaseReady() const override { return _isFirebaseReady.load(); }
  const std::string& FBAppId() const override { return _fbAppId; }
  void SetAppInputActive(bool active) override;
  engine::ListenerId SubscribeAppPause(AppPaused listener) override;
  void UnSubscribeAppPause(engine::ListenerId id) override;
  engine::ListenerId SubscribeAppQuit(AppEventListener listener) override;
  void UnSubscribeAppQuit(engine::ListenerId id) override;
  engine::ListenerId SubscribeAppPerfChanged(AppPerfChanged listener) override;
  void UnSubscribeAppPerfChanged(engine::ListenerId id) override;
  engine::ListenerId SubscribeAppDateChanged(AppEventListener listener) override;
  void UnSubscribeAppDateChanged(engine::ListenerId id) override;
  // Reads the banner values from the remote service (padding only when the configuration
  // allows it) for the ad manager, then raises OnRemoteConfigsUpdated.
  void ShouldApplyFetchedConfigs() override;

  // Adds one default remote value, handed to the remote configuration manager once
  // Firebase is ready. A key already present is the caller's mistake: refused, logged, and
  // the first value kept.
  engine::Status AddDefaultRemoteConfig(const std::string& key, sdk::RemoteDefault value);
  const RemoteConfigDefaults& DefaultRemoteConfigs() const { return _defaultRemoteConfigs; }

  const AppConfigs& GetAppConfigs() const { return _appConfigs; }
  // Average frame rate of the last finished interval; 0 until the first.
  int32_t AverageFPS() const { return _averageFPS; }
  bool IsAppInLowPerformance() const { return _appInLowPerformance; }
  IAppAnalytics* AnalyticsManager() const { return _analyticsManager.get(); }
  // "admob" when an ad manager was made and [Ad] enable_admob_mediation is true, else
  // "none": the first argument of every ad report.
  const std::string& AdPlatform() const { return _adPlatform; }
  RemoteConfigsManager* GetRemoteConfigsManager() const { return _remoteConfigsManager.get(); }
  NotificationManager* GetNotificationManager() const { return _notificationManager.get(); }
  // The device's internet reachability: anything but NotReachable is online.
  bool IsOnline() const { return !_setup.Reachability || _setup.Reachability->IsOnline(); }
  int32_t InterstitialAdNumber() const { return _interstitialAdNumber; }
  int32_t RewardedAdNumber() const { return _rewardedAdNumber; }
  // The tracking-permission component on the host's child "VelmothTrackingTransparency".
  VelmothTrackingTransparency* TrackingTransparency() const { return _tracking.Get(); }

  // Decides muting and input during full-screen ads; may be null (the game sets none).
  IFullscreenAdDelegate* FullscreenAdDelegate = nullptr;

  engine::ConcurrentEvent<bool> OnAppPaused;
  engine::ConcurrentEvent<> OnAppQuit;
  engine::ConcurrentEvent<bool> OnAppPerfChanged;
  // Raised when the first remote fetch is left to the game (auto_run_first_fetch false).
  engine::ConcurrentEvent<> ShouldRunFirstFetchRemoteConfigs;
  engine::ConcurrentEvent<> OnRemoteConfigsUpdated;
  engine::ConcurrentEvent<> OnDateChanged;

  // The ad side (VelmothAppAdEvents.cpp): the ad manager made at creation (steps through
  // MakeAdManager), every ad notice passed to the analytics manager on the main thread and
  // re-raised as one of the events below; the "direct" notices raise theirs on the caller's
  // thread (the ad network's worker).
  IAdManager* AdManager() const { return _adManager.get(); }
  void OnOpenAdStartLoading(Text adUnitId) override;
  void OnOpenAdLoaded(Text adUnitId, Text adNetwork) override;
  void OnOpenAdFailedToLoad(Text adUnitId, Text adNetwork) override;
  void OnOpenAdFailedToShow(Text placementId, Text adUnitId, Text adNetwork) override;
  void OnOpenAdShow(Text placementId, Text adUnitId, Text adNetwork) override;
  void OnOpenAdClosed(Text placementId, Text adUnitId) override;
  void OnOpenAdPaid(Text placement, Text adUnitId, Text adNetwork, int64_t value, Text currencyCode,
                    int32_t precision) override;
  void OnBannerAdRefresh(Text placement, Text adUnitId, Text adNetwork,
                         double estimatedValue) override;
  void OnBannerAdFailedToLoad(Text adUnitId, Text errorMessage) override;
  void OnBannerAdClicked(Text placement, Text adUnitId, Text adNetwork) override;
  void OnBannerAdPaid(Text placement, Text adUnitId, Text adNetwork, int64_t value,
                      Text currencyCode, int32_t precision) override;
  void OnInterstitialAdStartLoading(Text adUnitId) override;
  void OnInterstitialAdLoaded(Text adUnitId, Text adNetwork) override;
  void OnInterstitialAdImpression(Text placementId, Text adUnitId, Text adNetwork,
                                  double estimatedValue) override;
  void OnInterstitialAdClosed(Text placementId, Text adUnitId) override;
  void OnInterstitialAdFailedToLoad(Text adUnitId, Text errorMessage) override;
  void OnInterstitialAdClicked(Text placementId, Text adUnitId, Text adNetwork) override;
  void OnInterstitialAdPaid(Text placementId, Text adUnitId, Text adNetwork, int64_t value,
                            Text currencyCode, int32_t precision) override;
  void OnRewardedAdStartLoading(Text adUnitId) override;
  void OnRewardedAdLoaded(Text adUnitId, Text adNetwork) override;
  void OnRewardedAdShow(Text placementId, Text adUnitId, Text adNetwork) override;
  void OnRewardedAdClosed(Text placementId, Text adUnitId) override;
  void OnRewardedAdImpression(Text placementId, Text adUnitId, Text adNetwork,
                              double estimatedValue) override;
  void OnRewardedAdFailedToLoad(Text adUnitId, Text errorMessage) override;
  void OnRewardedAdFailedToShow(Text placementId, Text adUnitId, Text adNetwork) override;
  void OnRewardedAdPaid(Text placementId, Text adUnitId, Text adNetwork, int64_t value,
                        Text currencyCode, int32_t precision) override;
  void OnRewardedAdClicked(Text placementId, Text adUnitId, Text adNetwork) override;
  void BuildInterstitialAdRequest(void* builder, bool isMuted) override;
  void BuildBannerAdRequest(void* builder) override;
  void BuildRewardedAdRequest(void* builder, bool isMuted) override;

  using S = const std::string&;
  engine::ConcurrentEvent<void*> OnBuildBannerAdRequest;
  engine::ConcurrentEvent<void*, bool> OnBuildInterstitialAdRequest;
  engine::ConcurrentEvent<void*, bool> OnBuildRewardedAdRequest;
  engine::ConcurrentEvent<S> evtOpenAdStartLoading;
  engine::ConcurrentEvent<S, S> evtOpenAdLoaded;
  engine::ConcurrentEvent<S, S, S> evtOpenAdShow;
  engine::ConcurrentEvent<S, S, S> evtOpenAdFailedToShow;
  engine::ConcurrentEvent<S, S> evtOpenAdClosed;
  engine::ConcurrentEvent<S, S, S, int64_t, S, int32_t> evtOpenAdPaid;
  engine::ConcurrentEvent<S, S> evtBannerAdRefresh;
  engine::ConcurrentEvent<S> evtBannerAdFailedToLoad;
  engine::ConcurrentEvent<S, S> evtBannerAdClicked;
  engine::ConcurrentEvent<S> evtInterstitialAdStartLoading;
  engine::ConcurrentEvent<S, S> evtInterstitialAdLoaded;
  engine::ConcurrentEvent<S> evtInterstitialAdFailedToLoad;
  engine::ConcurrentEvent<S, S, S> evtInterstitialAdShow;
  engine::ConcurrentEvent<S, S, S> evtInterstitialAdClicked;
  engine::ConcurrentEvent<S> evtRewardedAdStartLoading;
  engine::ConcurrentEvent<S, S> evtRewardedAdLoaded;
  engine::ConcurrentEvent<S> evtRewardedAdFailedToLoad;
  engine::ConcurrentEvent<S, S, S> evtRewardedAdShow;
  engine::ConcurrentEvent<S, S, S> evtRewardedAdFailedToShow;
  engine::ConcurrentEvent<S, S, S> evtRewardedAdUserEarned;
  engine::ConcurrentEvent<S, S, S> evtRewardedAdClicked;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  struct Link;

  void Initialize();
  void ReadFrameRateWatch();
  void OnFirebaseAnswer(bool available);
  void AddDefaultsOnFirebaseReady();
  engine::Routine StartFetchingRemoteConfigs();
  void WatchFrameRate();
  void CheckDay();
  void SetPaused(bool paused);
  void CopyAdCounts();
  // Steps 11 to 14 of the creation: the ad manager, AdPlatform, the banner placement, the
  // listener and the test devices.
  void CreateAdManager();
  // Runs `work` with the analytics manager on the main thread, when both still exist then.
  void OnMainWithAnalytics(std::function<void(VelmothApp&, IAppAnalytics&)> work);
  // Readings of the configuration file that log a missing or malformed value (naming the
  // key and section) and give `fallback` instead.
  std::string ConfigText(std::string_view section, std::string_view key) const;
  bool ConfigBool(std::string_view section, std::string_view key, bool fallback = false) const;
  int64_t ConfigLong(std::string_view section, std::string_view key, int64_t fallback = 0) const;
  int32_t ConfigInt(std::string_view section, std::string_view key, int32_t fallback = 0) const;
  static int32_t LocalDayOfMonth();

  static std::atomic<VelmothApp*> _instance;

  VelmothAppSetup _setup;
  bool _isPrimary = false;
  RemoteConfigDefaults _defaultRemoteConfigs;
  bool _enableFPSCounter = false;
  float _FPSUpdateInterval = 0;
  double _FPSAccumulate = 0;
  int32_t _totalFrames = 0;
  float _refreshFPSTimeleft = 0;
  bool _appInLowPerformance = false;
  int32_t _currentDay = 0;
  int32_t _interstitialAdNumber = 0;
  int32_t _rewardedAdNumber = 0;
  AppConfigs _appConfigs;
  int32_t _averageFPS = 0;
  std::unique_ptr<IAppAnalytics> _analyticsManager;
  std::unique_ptr<IAdManager> _adManager;
  std::string _adPlatform = "none";
  std::unique_ptr<RemoteConfigsManager> _remoteConfigsManager;
  std::unique_ptr<NotificationManager> _notificationManager;
  bool _isAppPaused = false;
  std::atomic<bool> _isFirebaseReady{false};
  std::string _fbAppId;
  engine::SceneRef<VelmothTrackingTransparency> _tracking;
  // The way back from other threads (the Firebase answer, RunOnMainThread) to the host and
  // its world's main-thread queue; cleared when the host dies.
  std::shared_ptr<Link> _link;
};

}  // namespace Velmoth::GameOps
