#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/routine/Routine.h"

namespace Velmoth::GameOps {

// Listener types of the app host's events.
using AppPaused = std::function<void(bool pauseStatus)>;
using AppPerfChanged = std::function<void(bool lowPerformance)>;
using AppEventListener = std::function<void()>;

// What the app host offers every app service, in the host's slot order. The host passes
// itself to each service's constructor; services start all their timed routines through it
// and hand work that arrives on other threads to RunOnMainThread. Subscriptions answer an
// id to unsubscribe with.
class IMainAppService {
 public:
  virtual ~IMainAppService() = default;

  // Runs `action` later on the main thread, after this call has returned (also when called
  // on the main thread). Any thread. Separate calls carry no promise of order; no cancel.
  virtual void RunOnMainThread(std::function<void()> action) = 0;
  // Starts a timed routine owned by the host. Main thread.
  virtual engine::RoutineHandle StartRoutine(engine::Routine routine) = 0;
  virtual void StopRoutine(const engine::RoutineHandle& handle) = 0;
  virtual bool IsAppPaused() const = 0;
  virtual bool ShouldMuteVideoAd() = 0;
  virtual bool IsFirebaseReady() const = 0;
  virtual const std::string& FBAppId() const = 0;
  virtual void SetAppInputActive(bool active) = 0;
  // Any thread.
  virtual engine::ListenerId SubscribeAppPause(AppPaused listener) = 0;
  virtual void UnSubscribeAppPause(engine::ListenerId id) = 0;
  virtual engine::ListenerId SubscribeAppQuit(AppEventListener listener) = 0;
  virtual void UnSubscribeAppQuit(engine::ListenerId id) = 0;
  virtual engine::ListenerId SubscribeAppPerfChanged(AppPerfChanged listener) = 0;
  virtual void UnSubscribeAppPerfChanged(engine::ListenerId id) = 0;
  virtual engine::ListenerId SubscribeAppDateChanged(AppEventListener listener) = 0;
  virtual void UnSubscribeAppDateChanged(engine::ListenerId id) = 0;
  // Called by the remote configuration manager when remote values are to be applied: the
  // host reads them from the service and raises OnRemoteConfigsUpdated. Main thread.
  virtual void ShouldApplyFetchedConfigs() = 0;
};

}  // namespace Velmoth::GameOps
