/*
 * Keeps two kinds of deferred work apart, posted actions in Queue and routines in _owner, so a
 * test that needs both to progress has to drain one and tick the other. Subscriptions go to a
 * separate event for each notification, and an id belongs to the event that gave it out. The
 * counters let a test check that the code under test has unsubscribed and stopped its routines.
 */
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/routine/RoutineOwner.h"
#include "engine/routine/RoutineScheduler.h"
#include "src/services/IMainAppService.h"

namespace analytics_test {

// The app host as the analytics code sees it: routines run on a scheduler the test ticks,
// RunOnMainThread queues work the test drains, Firebase readiness is a flag, and the test
// raises the host's pause, quit and date-change notifications itself.
class ScriptedMainAppService : public Velmoth::GameOps::IMainAppService {
 public:
  // The owner is given the scheduler's address, not a copy, so the scheduler has to outlive this
  // object.
  explicit ScriptedMainAppService(engine::RoutineScheduler& scheduler) : _owner(&scheduler) {}

  // Posts even when called from the main thread, so the action is still waiting when this returns.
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
  void ShouldApplyFetchedConfigs() override {}

  void Pause(bool paused) { _paused.Invoke(paused); }
  void Quit() { _quit.Invoke(); }
  void DateChanged() { _date.Invoke(); }
  // Zero after teardown shows that no pause, quit or date listener was left behind; perf-change
  // listeners are not in the sum.
  size_t Subscribers() const { return _paused.Count() + _quit.Count() + _date.Count(); }
  size_t RunningRoutines() const { return _owner.RunningRoutineCount(); }

  engine::MainThreadQueue Queue;
  // Read afresh on each IsFirebaseReady call, so a test can start with false and switch it on
  // midway.
  bool FirebaseReady = true;

 private:
  engine::RoutineOwner _owner;
  std::string _fbAppId = "000000000000000";
  engine::ConcurrentEvent<bool> _paused, _perf;
  engine::ConcurrentEvent<> _quit, _date;
};

}  // namespace analytics_test
