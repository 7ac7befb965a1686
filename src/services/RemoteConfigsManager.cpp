/*
 * Runs fetch coroutines whose progress is kept in one shared status. FetchRoutine sets it to
 * Fetching and starts a request; the answer returns through Link to OnFetchCompleted, where a
 * failure sets ShouldFetch again and a success leads on to OnActivated and FetchedSuccess. Apart
 * from that loop, Initialize and ApplyCheck decide when the host is told to apply values, steered
 * by the flag read from the preferences. The service's callbacks change no member directly, since
 * they may arrive on another thread.
 */
#include "src/services/RemoteConfigsManager.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <mutex>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace Velmoth::GameOps {

// The way back from a service callback to the manager: the callback may run on any thread
// and after the manager has died, so it reaches the manager only through this link, which
// the manager clears in its destructor.
struct RemoteConfigsManager::Link {
  std::mutex Mutex;
  RemoteConfigsManager* Owner = nullptr;
  IMainAppService* App = nullptr;

  // From any thread: runs `step` on the main thread if the manager is still alive then.
  static void Continue(const std::shared_ptr<Link>& link, void (RemoteConfigsManager::*step)()) {
    // The lock is held during the hand-over, so the destructor has to wait and the host pointer
    // stays good. RunOnMainThread must therefore queue the work and not run it here, because the
    // work takes the same non-recursive mutex.
    std::lock_guard lock(link->Mutex);
    if (!link->Owner) return;
    link->App->RunOnMainThread([link, step] {
      RemoteConfigsManager* owner = nullptr;
      {
        // Asked again because the manager may die before the main thread's turn. The lock ends
        // before the step runs, since a step can start another service call whose callback locks
        // this mutex.
        std::lock_guard inner(link->Mutex);
        owner = link->Owner;
      }
      if (owner) (owner->*step)();
    });
  }
};

namespace {

// Turns -5 into 0, for example. StartFetch casts the cache expiry to an unsigned type, where a
// negative number would become an enormous one.
int32_t NonNegative(int32_t seconds, const char* what) {
  if (seconds >= 0) return seconds;
  engine::Log::Warning("[RemoteConfigs] {} of {}s is negative; 0 is used", what, seconds);
  return 0;
}

// The service's fetch time (UTC milliseconds) as the log shows it.
std::string FetchTimeText(uint64_t ms) {
  auto t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  // A time past any calendar year the C library can show is quoted as it came.
  if (gmtime_r(&t, &tm) == nullptr) return fmt::format("{} ms", ms);
  return fmt::format("{:%Y-%m-%d %H:%M:%S} UTC", tm);
}

}  // namespace

RemoteConfigsManager::RemoteConfigsManager(int32_t durationCacheExpired,
                                           int32_t durationRetryNextFetch,
                                           IMainAppService& appService,
                                           IRemoteConfigService& service)
    : _durationCacheExpired(NonNegative(durationCacheExpired, "cache expiry")),
      _durationRetryNextFetch(NonNegative(durationRetryNextFetch, "retry wait")),
      _appService(appService),
      _service(service),
      _link(std::make_shared<Link>()) {
  _link->Owner = this;
  _link->App = &appService;
  engine::Preferences* prefs = engine::Preferences::Instance();
  if (!prefs) {
    engine::Log::Error("[RemoteConfigs] no preferences store; taken as a first run");
    return;
  }
  // A value of another type reads as the default either way; two defaults tell it apart
  // from a stored number.
  const int32_t stored = prefs->GetInt(KEY_REMOTE_CONFIGS_EXISTED, 0);
  // Text under the key reads as 0 with default 0 and as 1 with default 1, so it is reported; a
  // stored 0 reads as 0 both times and is not.
  if (prefs->HasKey(KEY_REMOTE_CONFIGS_EXISTED) && stored == 0 &&
      prefs->GetInt(KEY_REMOTE_CONFIGS_EXISTED, 1) == 1)
    engine::Log::Warning("[RemoteConfigs] {} holds no integer; taken as 0",
                         KEY_REMOTE_CONFIGS_EXISTED);
  _isRemoteConfigsExisted = stored > 0;
}

// Clearing Owner first makes late answers find no manager. The routines are stopped next because
// FetchRoutine's frames use this object's members.
RemoteConfigsManager::~RemoteConfigsManager() {
  {
    std::lock_guard lock(_link->Mutex);
    _link->Owner = nullptr;
  }
  for (const auto& routine : _routines)
    if (routine.IsRunning()) _appService.StopRoutine(routine);
}

int64_t RemoteConfigsManager::NowUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             engine::Clock::UtcNow().time_since_epoch())
      .count();
}

// Saves just on a change, so repeated activations in one run write once. Without a store the flag
// still holds in memory for this run.
void RemoteConfigsManager::SetIsRemoteConfigsExisted(bool existed) {
  if (existed == _isRemoteConfigsExisted) return;
  _isRemoteConfigsExisted = existed;
  engine::Preferences* prefs = engine::Preferences::Instance();
  if (!prefs) return;
  prefs->SetInt(KEY_REMOTE_CONFIGS_EXISTED, existed ? 1 : 0);
  prefs->SaveOrKeepPending();
}

void RemoteConfigsManager::Initialize(const RemoteConfigDefaults& defaults) {
  if (_isInitialized) return;
  if (_isRemoteConfigsExisted) {
    engine::Log::Warning("[RemoteConfigs] Activate last fetched configs!");
    _isInitialized = true;
    _shouldApplyFetchedResult = true;
    ApplyCheck();
    return;
  }
  engine::Log::Warning("[RemoteConfigs] No remote configs existed - Let apply default configs!");
  // _isInitialized stays false until the answer reaches the main thread; the host's
  // StartFetchingRemoteConfigs polls it before calling Run.
  _service.SetDefaultsAsync(defaults, [link = _link] {
    Link::Continue(link, &RemoteConfigsManager::OnDefaultsRegistered);
  });
}

void RemoteConfigsManager::OnDefaultsRegistered() {
  _isInitialized = true;
  // Told directly, because ApplyCheck returns early while no activation has been recorded.
  _appService.ShouldApplyFetchedConfigs();
  ApplyCheck();
}

// Needs a recorded activation, a ready Firebase and a pending apply. OnActivated sets the pending
// flag without calling this, so values fetched during a run wait for the next start, when
// Initialize sets it again.
void RemoteConfigsManager::ApplyCheck() {
  if (!_isRemoteConfigsExisted || !_appService.IsFirebaseReady() || !_shouldApplyFetchedResult)
    return;
  engine::Log::Info("[RemoteConfigs] Apply last fetched remote configs!");
  _appService.ShouldApplyFetchedConfigs();
  _shouldApplyFetchedResult = false;
}

void RemoteConfigsManager::Run() {
  engine::RoutineHandle handle = _appService.StartRoutine(FetchRoutine());
  std::erase_if(_routines, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  if (handle.IsValid()) _routines.push_back(std::move(handle));
}

engine::Routine RemoteConfigsManager::FetchRoutine() {
  // Waits are in scaled game time, as the host's other routines.
  for (;;) {
    switch (_remoteConfigsStatus) {
      case RemoteConfigsStatus::FetchedSuccess:
        engine::Log::Info("[RemoteConfigs] Waiting for cached expired: {}s", _durationCacheExpired);
        co_await engine::Seconds(static_cast<float>(_durationCacheExpired));
        _remoteConfigsStatus = RemoteConfigsStatus::ShouldFetch;
        co_await engine::NextFrame();
        break;
      case RemoteConfigsStatus::Fetching:
        co_await engine::NextFrame();
        break;
      case RemoteConfigsStatus::ShouldFetch: {
        // With the next fetch allowed at second 1060 and the clock at 1010, the routine sleeps 50
        // s. The initial 0 gives a negative remainder, so the first fetch starts at once.
        const int64_t remaining = _shouldWaitForNextFetchTime - NowUnixSeconds();
        if (remaining > 0) {
          engine::Log::Info("[RemoteConfigs] Waiting for next fetch time: {}s", remaining);
          co_await engine::Seconds(static_cast<float>(remaining));
        }
        // Not checked again after the wait: every routine that waited starts its own fetch.
        _remoteConfigsStatus = RemoteConfigsStatus::Fetching;
        StartFetch();
        co_await engine::NextFrame();
        break;
      }
    }
  }
}

void RemoteConfigsManager::StartFetch() {
  engine::Log::Info("[RemoteConfigs] FetchRemotConfigsAsync");
  _lastFetchTimeStamp = NowUnixSeconds();
  _service.FetchAsync(static_cast<uint64_t>(_durationCacheExpired), [link = _link] {
    Link::Continue(link, &RemoteConfigsManager::OnFetchCompleted);
  });
}

void RemoteConfigsManager::OnFetchCompleted() {
  const sdk::ConfigInfo info = _service.Info();
  switch (info.Status) {
    case sdk::LastFetchStatus::Success:
      engine::Log::Info("[RemoteConfigs] FetchRemoteConfigsComplete => Activating...!");
      _service.ActivateAsync(
          [link = _link](bool) { Link::Continue(link, &RemoteConfigsManager::OnActivated); });
      return;
    case sdk::LastFetchStatus::Failure: {
      _remoteConfigsStatus = RemoteConfigsStatus::ShouldFetch;
      const bool throttled = info.FailureReason == sdk::FetchFailureReason::Throttled;
      // With a retry delay of 60, a failure at second 1000 allows the next fetch at 1060; a
      // throttled one waits until 1000 + 1800 = 2800.
      _shouldWaitForNextFetchTime =
          NowUnixSeconds() + (throttled ? DURATION_THROTTLED_WAIT : _durationRetryNextFetch);
      engine::Log::Warning("[RemoteConfigs] FetchRemoteConfigs failed with reason: {}",
                           sdk::ToString(info.FailureReason));
      return;
    }
    default:
      engine::Log::Warning("[RemoteConfigs] Fetch status: {} ({})", sdk::ToString(info.Status),
                           sdk::ToString(info.FailureReason));
      return;
  }
}

void RemoteConfigsManager::OnActivated() {
  engine::Log::Info("[RemoteConfigs] Remote data loaded and ready (last fetch time {}).",
                    FetchTimeText(_service.Info().FetchTime));
  SetIsRemoteConfigsExisted(true);
  _lastSuccessfulFetchTimeStamp = NowUnixSeconds();
  _isFirstFetchSuccessful = true;
  _remoteConfigsStatus = RemoteConfigsStatus::FetchedSuccess;
  _shouldApplyFetchedResult = true;
  _isFirstFetchCompleted = true;
}

}  // namespace Velmoth::GameOps
