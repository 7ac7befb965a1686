#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/routine/RoutineOwner.h"
#include "engine/routine/RoutineScheduler.h"
#include "src/services/IMainAppService.h"

namespace services_test {

// The app host as the services see it, for tests: routines run on a scheduler the test
// ticks, RunOnMainThread queues work that the test drains (as the frame loop does), and
// ShouldApplyFetchedConfigs is counted together with the thread it ran on; the test raises
// the host's pause, quit and date-change notifications itself.
class ScriptedAppService : public Velmoth::GameOps::IMainAppService {
 public:
  explicit ScriptedAppService(engine::RoutineScheduler& scheduler)
      : _owner(&scheduler), _mainThread(std::this_thread::get_id()) {}

  void RunOnMainThread(std::function<void()> action) override { Queue.Post(std::move(action)); }
  engine::RoutineHandle StartRoutine(engine::Routine routine) override {
    return _owner.StartRoutine(std::move(routine));
  }
  void StopRoutine(const engine::RoutineHandle& handle) override { _owner.StopRoutine(handle); }
  bool IsAppPaused() const override { return false; }
  bool ShouldMuteVideoAd() override { return false; }
  bool IsFirebaseReady() const override { return FirebaseReady; }
  const std::string& FBAppId() const override { return _fbAppId; }
  void SetAppInputActive(bool) override {}
  engine::ListenerId SubscribeAppPause(Velmoth::GameOps::AppPaused l) override {
    return _paused.Subscribe(std::move(l));
  }
  void UnSubscribeAppPause(engine::ListenerId id) override { _paused.Unsubscribe(id); }
  engine::ListenerId SubscribeAppQuit(Velmoth::GameOps::AppEventListener l) override {
    return _quit.Subscribe(std::move(l));
  }
  void UnSubscribeAppQuit(engine::ListenerId id) override { _quit.Unsubscribe(id); }
  engine::ListenerId SubscribeAppPerfChanged(Velmoth::GameOps::AppPerfChanged l) override {
    return _perf.Subscribe(std::move(l));
  }
  void UnSubscribeAppPerfChanged(engine::ListenerId id) override { _perf.Unsubscribe(id); }
  engine::ListenerId SubscribeAppDateChanged(Velmoth::GameOps::AppEventListener l) override {
    return _date.Subscribe(std::move(l));
  }
  void UnSubscribeAppDateChanged(engine::ListenerId id) override { _date.Unsubscribe(id); }
  void ShouldApplyFetchedConfigs() override {
    ++AppliedCount;
    if (std::this_thread::get_id() != _mainThread) ++AppliedOffMainThread;
  }

  // The host's notifications, raised by the test.
  void Pause(bool paused) { _paused.Invoke(paused); }
  void Quit() { _quit.Invoke(); }
  void DateChanged() { _date.Invoke(); }
  size_t Subscribers() const { return _paused.Count() + _quit.Count() + _date.Count(); }
  size_t RunningRoutines() const { return _owner.RunningRoutineCount(); }

  engine::MainThreadQueue Queue;
  bool FirebaseReady = true;
  int AppliedCount = 0;
  int AppliedOffMainThread = 0;

 private:
  engine::RoutineOwner _owner;
  std::thread::id _mainThread;
  std::string _fbAppId = "000000000000000";
  engine::ConcurrentEvent<bool> _paused, _perf;
  engine::ConcurrentEvent<> _quit, _date;
};

}  // namespace services_test
