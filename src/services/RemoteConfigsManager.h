#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"
#include "src/services/IMainAppService.h"
#include "src/services/IRemoteConfigService.h"

namespace Velmoth::GameOps {

// Drives the remote configuration service for the app host: registers the default values on
// a device's first run, tells the host when values may be applied, and keeps fetching fresh
// values for the whole run, pausing the cache expiry after a successful fetch, the retry
// delay after a failed one and DURATION_THROTTLED_WAIT seconds when the service throttles
// the app. Values activated later in a run are applied by the host at the next start.
//
// Life cycle: the host makes it at start-up, calls Initialize once the Firebase platform is
// ready and Run (once per report of the analytics user properties) to start a fetch
// routine; each routine runs until the manager dies. Main thread only: the service's
// answers, which may come on any thread, continue on the main thread through the host's
// RunOnMainThread, and are dropped when the manager has died in between. The flag
// "REMOTE_CONFIGS_EXISTED" lives in the preferences store (Preferences::Instance()).
class RemoteConfigsManager {
 public:
  enum class RemoteConfigsStatus : int32_t { ShouldFetch = 0, Fetching = 1, FetchedSuccess = 2 };

  static constexpr int32_t DURATION_THROTTLED_WAIT = 1800;
  static constexpr const char* KEY_REMOTE_CONFIGS_EXISTED = "REMOTE_CONFIGS_EXISTED";

  // Seconds of cache expiry (also the pause after a successful fetch) and of the pause after
  // a failed fetch; a negative number is logged and taken as 0.
  RemoteConfigsManager(int32_t durationCacheExpired, int32_t durationRetryNextFetch,
                       IMainAppService& appService, IRemoteConfigService& service);
  ~RemoteConfigsManager();
  RemoteConfigsManager(const RemoteConfigsManager&) = delete;
  RemoteConfigsManager& operator=(const RemoteConfigsManager&) = delete;

  // First run: registers `defaults` with the service, then tells the host to apply values.
  // Later runs: tells the host at once (when Firebase is ready) to apply the values stored
  // by the last activation. Does nothing once initialised.
  void Initialize(const RemoteConfigDefaults& defaults);
  // Starts one more fetch routine on the host; the routines share the status.
  void Run();

  bool IsInitialized() const { return _isInitialized; }
  bool IsFirstFetchCompleted() const { return _isFirstFetchCompleted; }
  bool IsFirstFetchSuccessful() const { return _isFirstFetchSuccessful; }
  // Unix seconds (UTC) of the last activation and of the last fetch started; 0 for never.
  int64_t LastSuccessfulFetchTimeStamp() const { return _lastSuccessfulFetchTimeStamp; }
  int64_t LastFetchTimeStamp() const { return _lastFetchTimeStamp; }
  bool IsRemoteConfigsExisted() const { return _isRemoteConfigsExisted; }
  RemoteConfigsStatus Status() const { return _remoteConfigsStatus; }
  // No fetch starts before this Unix second.
  int64_t ShouldWaitForNextFetchTime() const { return _shouldWaitForNextFetchTime; }

 private:
  struct Link;

  engine::Routine FetchRoutine();
  void StartFetch();
  void OnFetchCompleted();
  void OnActivated();
  void OnDefaultsRegistered();
  void ApplyCheck();
  void SetIsRemoteConfigsExisted(bool existed);
  static int64_t NowUnixSeconds();

  int32_t _durationCacheExpired;
  int32_t _durationRetryNextFetch;
  bool _isRemoteConfigsExisted = false;
  RemoteConfigsStatus _remoteConfigsStatus = RemoteConfigsStatus::ShouldFetch;
  int64_t _shouldWaitForNextFetchTime = 0;
  bool _shouldApplyFetchedResult = false;
  bool _isFirstFetchCompleted = false;
  bool _isFirstFetchSuccessful = false;
  bool _isInitialized = false;
  int64_t _lastSuccessfulFetchTimeStamp = 0;
  int64_t _lastFetchTimeStamp = 0;
  IMainAppService& _appService;
  IRemoteConfigService& _service;
  // Shared with the service's callbacks, which may outlive the manager.
  std::shared_ptr<Link> _link;
  std::vector<engine::RoutineHandle> _routines;
};

}  // namespace Velmoth::GameOps
