/*
 * Hosts the app services: it reads app_configs, builds the analytics, ad, remote configuration and
 * notification managers from the setup, and passes app events on to subscribers. Awake claims the
 * single instance, asks Firebase for its state and calls Initialize; the Firebase answer later
 * registers the default remote values and initialises the remote manager. The analytics report
 * starts a routine that waits for that manager before the first fetch. Work from other threads
 * comes in through Link and the world's main-thread queue. Each frame Update checks the frame
 * rate, if enabled, and the calendar day, and OnDestroy takes everything down in a fixed order.
 */
#include "src/services/VelmothApp.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "sdk/firebase/FirebaseApp.h"

namespace Velmoth::GameOps {

std::atomic<VelmothApp*> VelmothApp::_instance{nullptr};

// Reaches the host and its world's main-thread queue from other threads. The host clears
// it when it dies, so work handed over afterwards is dropped instead of running on a host
// (or services) that no longer exist.
struct VelmothApp::Link {
  std::mutex Mutex;
  VelmothApp* Owner = nullptr;
  engine::MainThreadQueue* Queue = nullptr;

  // Any thread. False (and `action` dropped) once the host has gone.
  bool Post(std::function<void()> action) {
    // Holding the lock keeps the host from clearing Queue in mid-call. The queue must not run the
    // action inside Post, since the actions posted here call Alive, which takes the same mutex.
    std::lock_guard lock(Mutex);
    if (!Queue) return false;
    Queue->Post(std::move(action));
    return true;
  }
  // Main thread: the host, or null when it died after the work was posted.
  VelmothApp* Alive() {
    std::lock_guard lock(Mutex);
    return Owner;
  }
};

VelmothApp::VelmothApp(VelmothAppSetup setup)
    : _setup(std::move(setup)), _link(std::make_shared<Link>()) {}

VelmothApp::~VelmothApp() {
  {
    std::lock_guard lock(_link->Mutex);
    _link->Owner = nullptr;
    _link->Queue = nullptr;
  }
  // A world torn down without its end-of-frame destroys still leaves no dangling Instance.
  VelmothApp* self = this;
  // Compared before clearing, so a duplicate host that dies leaves the first one's pointer in
  // place.
  _instance.compare_exchange_strong(self, nullptr);
}

// A second call still returns a component, but its Awake finds the instance taken and leaves it
// idle.
VelmothApp* VelmothApp::Create(engine::World& world, VelmothAppSetup setup) {
  return world.CreateObject("VelmothApp")->AddComponent<VelmothApp>(std::move(setup));
}

void VelmothApp::Awake() {
  VelmothApp* expected = nullptr;
  // Claims the instance in one atomic step. A host that loses keeps _isPrimary false and an empty
  // Link, so its event handlers do nothing and work handed to it is dropped.
  if (!_instance.compare_exchange_strong(expected, this)) {
    engine::Log::Error("Velmoth instance is already created!");
    return;
  }
  _isPrimary = true;
  // The host outlives scene loads; only a root object can.
  if (!Object().GetTransform().Parent()) Object().SetPersistent(true);
  {
    std::lock_guard lock(_link->Mutex);
    _link->Owner = this;
    _link->Queue = &GetWorld().MainThread();
  }
  if (_setup.Firebase) {
    // The callback holds the link weakly and hops to the main thread, where it checks again that
    // the host is alive. The answer therefore reaches OnFirebaseAnswer after Initialize has built
    // the remote manager.
    std::weak_ptr<Link> weak = _link;
    _setup.Firebase->CheckAndFixDependenciesAsync([weak](sdk::DependencyStatus status) {
      auto link = weak.lock();
      if (!link) return;
      link->Post([weak, status] {
        auto alive = weak.lock();
        if (VelmothApp* app = alive ? alive->Alive() : nullptr)
          app->OnFirebaseAnswer(status == sdk::DependencyStatus::Available);
      });
    });
  } else {
    engine::Log::Warning("VelmothApp: no Firebase platform; remote values stay at their defaults");
  }
  Initialize();
}

void VelmothApp::Initialize() {
  // Taken before the first Update, so that CheckDay does not report a date change on the first
  // frame.
  _currentDay = LocalDayOfMonth();
  auto text =
      _setup.LoadText ? _setup.LoadText("app_configs") : engine::Resources::LoadText("app_configs");
  if (text.Ok()) {
    // A parse failure is logged by the parser with its line; the readings below name each
    // value that is then missing.
    (void)_appConfigs.Load(std::string_view(text.Value()));
  } else {
    engine::Log::Error("VelmothApp: app_configs not loaded: {}", text.ErrorMessage());
  }
  _fbAppId = ConfigText("Analytics", "fb_app_id");
  _enableFPSCounter = ConfigBool("General", "enable_fps_counter");
  if (_enableFPSCounter) ReadFrameRateWatch();

  const int32_t sessionTimeout = ConfigInt("Analytics", "duration_session_timeout");
  if (_setup.MakeAnalytics) _analyticsManager = _setup.MakeAnalytics(sessionTimeout, *this);
  if (_analyticsManager) {
    std::weak_ptr<Link> weak = _link;
    // Subscribed before Start, so a report made during Start is not missed. The remote manager
    // does not exist yet at this point, which is why the routine started here waits for it.
    _analyticsManager->SubscribeRequiredUserPropertiesReported([weak] {
      auto link = weak.lock();
      if (VelmothApp* app = link ? link->Alive() : nullptr)
        app->StartRoutine(app->StartFetchingRemoteConfigs());
    });
    _analyticsManager->Start();
  } else {
    engine::Log::Warning("VelmothApp: no analytics manager; the first remote fetch waits");
  }
  CopyAdCounts();
  CreateAdManager();

  if (_setup.RemoteConfigs) {
    _remoteConfigsManager = std::make_unique<RemoteConfigsManager>(
        ConfigInt("RemoteConfigs", "duration_cache_expired"),
        ConfigInt("RemoteConfigs", "duration_retry_next_fetch"), *this, *_setup.RemoteConfigs);
  } else {
    engine::Log::Warning("VelmothApp: no remote configuration service");
  }

  _notificationManager = std::make_unique<NotificationManager>(*this, _setup.Notifications);

  engine::SceneObject* child = GetWorld().CreateObject("VelmothTrackingTransparency", &Object());
  auto* tracking = child->AddComponent<VelmothTrackingTransparency>();
  // Done last, so the tracking component is set up with a host whose managers are already in
  // place.
  tracking->Setup(*this);
  _tracking = tracking;
}

void VelmothApp::ReadFrameRateWatch() {
  auto interval = _appConfigs.GetValue("fps_update_interval", "General");
  // The check below is written as !(x > 0) so that a NaN fails it along with 0 and negatives; 1e39
  // fails the upper bound, as a float ends near 3.4e38.
  auto seconds = interval.Ok() ? interval->DoubleValue() : engine::Result<double>::Fail("");
  // An interval that is not a positive number of seconds a float can hold would measure
  // nothing (or measure once per frame for ever); the watch stays off instead.
  if (!seconds.Ok() || !(seconds.Value() > 0) ||
      seconds.Value() > std::numeric_limits<float>::max()) {
    engine::Log::Error(
        "VelmothApp: [General] fps_update_interval is {}; the frame-rate watch is off",
        interval.Ok() ? fmt::format("\"{}\"", interval->StringValue()) : interval.ErrorMessage());
    _enableFPSCounter = false;
    return;
  }
  _FPSUpdateInterval = static_cast<float>(seconds.Value());
  _refreshFPSTimeleft = _FPSUpdateInterval;
}

void VelmothApp::OnFirebaseAnswer(bool available) {
  // Later answers are ignored, so the defaults are added once and not reported as duplicates.
  if (!available || _isFirebaseReady) return;
  engine::Log::Info("Firebase is ready!");
  // Set before the remote manager's Initialize, whose ApplyCheck asks the host whether Firebase is
  // ready and does not ask again if the answer is no.
  _isFirebaseReady = true;
  // Analytics collection, the SDK's log level and the default app instance have no
  // counterpart in the stand-in.
  AddDefaultsOnFirebaseReady();
  if (_remoteConfigsManager) _remoteConfigsManager->Initialize(_defaultRemoteConfigs);
}

// Must run before the remote manager's Initialize, which takes the finished map. The keys are
// those ShouldApplyFetchedConfigs reads back; the paddings are 64-bit because they are read with
// GetLong.
void VelmothApp::AddDefaultsOnFirebaseReady() {
  const std::pair<const char*, const char*> adUnits[] = {
      {"banner_ad_id", "android_banner_ad_id"},
      {"interstitial_ad_id", "android_interstitial_ad_id"},
      {"rewarded_ad_id", "android_rewarded_ad_id"},
      {"open_ad_id", "android_open_ad_id"},
  };
  for (const auto& [remote, local] : adUnits)
    (void)AddDefaultRemoteConfig(remote, ConfigText("Ad", local));
  (void)AddDefaultRemoteConfig("padding_banner_x_value", int64_t{0});
  (void)AddDefaultRemoteConfig("padding_banner_y_value", int64_t{0});
  (void)AddDefaultRemoteConfig("use_adaptive_banner", ConfigBool("Ad", "use_adaptive_banner"));
  (void)AddDefaultRemoteConfig("performance_monitor",
                               ConfigBool("PerformanceMonitor", "trace_enabled"));
}

engine::Status VelmothApp::AddDefaultRemoteConfig(const std::string& key,
                                                  sdk::RemoteDefault value) {
  // emplace leaves an existing entry untouched, so for two values under one key the first wins and
  // the second caller gets a failed status.
  if (!_defaultRemoteConfigs.emplace(key, std::move(value)).second) {
    engine::Log::Error("VelmothApp: default remote value \"{}\" added twice; the first is kept",
                       key);
    return engine::Status::Fail(fmt::format("default remote value \"{}\" already present", key));
  }
  return {};
}

engine::Routine VelmothApp::StartFetchingRemoteConfigs() {
  // The analytics report can come before the manager exists or before its defaults are registered,
  // so this polls once per frame. OnDestroy ends the wait if neither ever happens.
  while (!_remoteConfigsManager || !_remoteConfigsManager->IsInitialized())
    co_await engine::NextFrame();
  if (ConfigBool("RemoteConfigs", "auto_run_first_fetch")) {
    engine::Log::Info("StartFetchingRemoteConfigs!");
    _remoteConfigsManager->Run();
  } else {
    ShouldRunFirstFetchRemoteConfigs.Invoke();
  }
}

// Starts from no padding and a non-adaptive banner, and the ad manager gets those values when
// there is no service. With enable_padding_banner off, just the paddings stay 0. Listeners are
// told last, after the banner settings have been refreshed.
void VelmothApp::ShouldApplyFetchedConfigs() {
  int32_t paddingX = 0, paddingY = 0;
  bool adaptive = false;
  if (_setup.RemoteConfigs) {
    if (ConfigBool("Ad", "enable_padding_banner")) {
      // A padding beyond an int is no padding the banner can take: refused, not wrapped.
      auto padding = [&](const char* key) {
        // A remote 20 passes through, while 3000000000 exceeds the int limit of 2147483647 and
        // becomes 0 with a warning.
        const int64_t v = _setup.RemoteConfigs->GetLong(key);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
          return static_cast<int32_t>(v);
        engine::Log::Warning("VelmothApp: remote \"{}\" = {} is out of range; 0 is used", key, v);
        return int32_t{0};
      };
      paddingX = padding("padding_banner_x_value");
      paddingY = padding("padding_banner_y_value");
    }
    adaptive = _setup.RemoteConfigs->GetBoolean("use_adaptive_banner");
  }
  if (_adManager) _adManager->RefreshBannerConfigs(paddingX, paddingY, adaptive);
  OnRemoteConfigsUpdated.Invoke();
}

void VelmothApp::RunOnMainThread(std::function<void()> action) {
  if (!action) return;
  // Work still queued when the host dies is dropped with it: the services it was handed
  // over for have died too.
  std::weak_ptr<Link> weak = _link;
  // Holding the link weakly lets queued work find out, when its turn comes, that the host has
  // died. Without a queue, as before Awake, Post refuses the work and the warning below is logged.
  auto guarded = [weak, action = std::move(action)] {
    auto link = weak.lock();
    if (link && link->Alive()) action();
  };
  if (!_link->Post(std::move(guarded)))
    engine::Log::Warning("VelmothApp: main-thread work handed over without a live host; dropped");
}

engine::RoutineHandle VelmothApp::StartRoutine(engine::Routine routine) {
  return engine::RoutineOwner::StartRoutine(std::move(routine));
}

void VelmothApp::StopRoutine(const engine::RoutineHandle& handle) {
  engine::RoutineOwner::StopRoutine(handle);
}

// Without a delegate the answer is false, so ads keep their sound.
bool VelmothApp::ShouldMuteVideoAd() {
  return FullscreenAdDelegate && FullscreenAdDelegate->ShouldMuteVideoAd();
}

void VelmothApp::SetAppInputActive(bool active) {
  if (FullscreenAdDelegate) FullscreenAdDelegate->FullscreenAdSetAppInputActive(active);
}

// The caller must keep the returned id, as it is the one way to unsubscribe; the other subscribe
// pairs work alike.
engine::ListenerId VelmothApp::SubscribeAppPause(AppPaused listener) {
  return OnAppPaused.Subscribe(std::move(listener));
}
void VelmothApp::UnSubscribeAppPause(engine::ListenerId id) {
  OnAppPaused.Unsubscribe(id);
}
engine::ListenerId VelmothApp::SubscribeAppQuit(AppEventListener listener) {
  return OnAppQuit.Subscribe(std::move(listener));
}
void VelmothApp::UnSubscribeAppQuit(engine::ListenerId id) {
  OnAppQuit.Unsubscribe(id);
}
engine::ListenerId VelmothApp::SubscribeAppPerfChanged(AppPerfChanged listener) {
  return OnAppPerfChanged.Subscribe(std::move(listener));
}
void VelmothApp::UnSubscribeAppPerfChanged(engine::ListenerId id) {
  OnAppPerfChanged.Unsubscribe(id);
}
engine::ListenerId VelmothApp::SubscribeAppDateChanged(AppEventListener listener) {
  return OnDateChanged.Subscribe(std::move(listener));
}
void VelmothApp::UnSubscribeAppDateChanged(engine::ListenerId id) {
  OnDateChanged.Unsubscribe(id);
}

void VelmothApp::Update() {
  if (!_isPrimary) return;
  if (_enableFPSCounter) WatchFrameRate();
  CheckDay();
}

void VelmothApp::WatchFrameRate() {
  const engine::TimeState& time = GetWorld().GetTime();
  _refreshFPSTimeleft -= time.DeltaTime;
  // Adds this frame's rate with the time scale divided out: a scale of 1 with 0.02 s and a scale
  // of 0.5 with 0.01 s both add 50. Frames of 0.02 and 0.04 s add 50 and 25, and the average of
  // 37.5 is cut to 37.
  _FPSAccumulate += static_cast<double>(time.TimeScale) / time.DeltaTime;
  _totalFrames += 1;
  if (_refreshFPSTimeleft > 0) return;
  const double average = _FPSAccumulate / _totalFrames;
  // A frame of no time makes the average infinite (or not a number): that counts as low,
  // and an int cannot hold it, so the average reads 0.
  const bool finite = std::isfinite(average) && average < std::numeric_limits<int32_t>::max();
  _averageFPS = finite ? static_cast<int32_t>(average) : 0;
  const bool normal = finite && _averageFPS >= kNormalPerformanceFps;
  // Listeners hear just the crossings between normal and low, not each measurement, so a rate that
  // stays low is announced once.
  if (normal && _appInLowPerformance) {
    engine::Log::Warning("App back to normal performance!");
    _appInLowPerformance = false;
    OnAppPerfChanged.Invoke(false);
  } else if (!normal && !_appInLowPerformance) {
    engine::Log::Warning("App is running in low performance!");
    _appInLowPerformance = true;
    OnAppPerfChanged.Invoke(true);
  }
  _FPSAccumulate = 0;
  _totalFrames = 0;
  _refreshFPSTimeleft = _FPSUpdateInterval;
}

void VelmothApp::CheckDay() {
  const int32_t day = LocalDayOfMonth();
  if (day == _currentDay) return;
  _currentDay = day;
  OnDateChanged.Invoke();
  // After the listeners, the analytics manager among them, have moved to the new day.
  CopyAdCounts();
}

void VelmothApp::CopyAdCounts() {
  // Without an analytics manager the counts keep their last values.
  if (!_analyticsManager) return;
  _interstitialAdNumber = _analyticsManager->InterstitialAdsViewedToday();
  _rewardedAdNumber = _analyticsManager->RewardedAdsViewedToday();
}

void VelmothApp::OnApplicationPause(bool paused) {
  if (_isPrimary) SetPaused(paused);
}

void VelmothApp::OnApplicationFocus(bool focused) {
  if (_isPrimary) SetPaused(!focused);
}

// Pause and focus events share one flag, and the latest call decides it. A pause followed by a
// loss of focus is thus announced once, since the second call changes nothing.
void VelmothApp::SetPaused(bool paused) {
  const bool changed = paused != _isAppPaused;
  _isAppPaused = paused;
  if (!changed) return;
  // A day that changed while the app was paused is announced before the resume, so pause listeners
  // already see the new day's counts.
  if (!paused) CheckDay();
  OnAppPaused.Invoke(paused);
}

void VelmothApp::OnApplicationQuit() {
  if (_isPrimary) OnAppQuit.Invoke();
}

// The link is cut first, so queued work and late answers are dropped while the managers go.
// RemoteConfigsManager's destructor calls back into this host, so it has to be destroyed here
// while the host is still whole.
void VelmothApp::OnDestroy() {
  if (!_isPrimary) return;
  {
    std::lock_guard lock(_link->Mutex);
    _link->Owner = nullptr;
    _link->Queue = nullptr;
  }
  // The routines use the managers; stop them before the managers go.
  StopAllRoutines();
  if (_adManager) _adManager->CleanUp();
  _adManager.reset();
  _notificationManager.reset();
  _remoteConfigsManager.reset();
  _analyticsManager.reset();
  VelmothApp* self = this;
  _instance.compare_exchange_strong(self, nullptr);
  _isPrimary = false;
}

// A missing entry is logged and read as empty text, so callers need no error path of their own.
std::string VelmothApp::ConfigText(std::string_view section, std::string_view key) const {
  auto value = _appConfigs.GetValue(key, section);
  if (value.Ok()) return value->StringValue();
  engine::Log::Error("VelmothApp: {}", value.ErrorMessage());
  return "";
}

// A missing entry and one that is no boolean end in the same place: the reason is logged and the
// fallback returned.
bool VelmothApp::ConfigBool(std::string_view section, std::string_view key, bool fallback) const {
  auto value = _appConfigs.GetValue(key, section);
  auto read = value.Ok() ? value->BooleanValue() : engine::Result<bool>::Fail(value.ErrorMessage());
  if (read.Ok()) return read.Value();
  engine::Log::Error("VelmothApp: [{}] {}: {}; {} is used", section, key, read.ErrorMessage(),
                     fallback);
  return fallback;
}

int64_t VelmothApp::ConfigLong(std::string_view section, std::string_view key,
                               int64_t fallback) const {
  auto value = _appConfigs.GetValue(key, section);
  auto read = value.Ok() ? value->LongValue() : engine::Result<int64_t>::Fail(value.ErrorMessage());
  if (read.Ok()) return read.Value();
  engine::Log::Error("VelmothApp: [{}] {}: {}; {} is used", section, key, read.ErrorMessage(),
                     fallback);
  return fallback;
}

int32_t VelmothApp::ConfigInt(std::string_view section, std::string_view key,
                              int32_t fallback) const {
  // A missing or unreadable entry already comes back as the fallback, which is in range. An entry
  // of 5000000000 is refused here; its low 32 bits would read as 705032704.
  const int64_t v = ConfigLong(section, key, fallback);
  if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
    return static_cast<int32_t>(v);
  // The low 32 bits of such a number are an arbitrary count of seconds.
  engine::Log::Error("VelmothApp: [{}] {} = {} is out of range; {} is used", section, key, v,
                     fallback);
  return fallback;
}

// Cuts local time to whole days and takes the day number, 1 to 31. At 23:59 on the 4th this gives
// 4, and two minutes later 5, which CheckDay sees as a change.
int32_t VelmothApp::LocalDayOfMonth() {
  const auto local = std::chrono::floor<std::chrono::days>(engine::Clock::LocalNow());
  return static_cast<int32_t>(static_cast<unsigned>(std::chrono::year_month_day(local).day()));
}

}  // namespace Velmoth::GameOps
