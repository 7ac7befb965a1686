#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/routine/Routine.h"
#include "src/services/IMainAppService.h"

namespace flow_test {

// The app host as the game flow sees it, scripted: `firebaseReady` is what the services
// report; the pause event is raised by the test (Pause). Routines and main-thread work are
// not the flow's business and are refused.
class ScriptedMainApp : public Velmoth::GameOps::IMainAppService {
 public:
  bool firebaseReady = true;

  void Pause(bool paused) { _paused.Invoke(paused); }
  size_t PauseListeners() const { return _paused.Count(); }

  void RunOnMainThread(std::function<void()> action) override { action(); }
  engine::RoutineHandle StartRoutine(engine::Routine) override { return {}; }
  void StopRoutine(const engine::RoutineHandle&) override {}
  bool IsAppPaused() const override { return false; }
  bool ShouldMuteVideoAd() override { return false; }
  bool IsFirebaseReady() const override { return firebaseReady; }
  const std::string& FBAppId() const override { return _fbAppId; }
  void SetAppInputActive(bool) override {}
  engine::ListenerId SubscribeAppPause(Velmoth::GameOps::AppPaused listener) override {
    return _paused.Subscribe(std::move(listener));
  }
  void UnSubscribeAppPause(engine::ListenerId id) override { _paused.Unsubscribe(id); }
  engine::ListenerId SubscribeAppQuit(Velmoth::GameOps::AppEventListener) override { return 0; }
  void UnSubscribeAppQuit(engine::ListenerId) override {}
  engine::ListenerId SubscribeAppPerfChanged(Velmoth::GameOps::AppPerfChanged) override {
    return 0;
  }
  void UnSubscribeAppPerfChanged(engine::ListenerId) override {}
  engine::ListenerId SubscribeAppDateChanged(Velmoth::GameOps::AppEventListener) override {
    return 0;
  }
  void UnSubscribeAppDateChanged(engine::ListenerId) override {}
  void ShouldApplyFetchedConfigs() override {}

 private:
  std::string _fbAppId;
  engine::Event<bool> _paused;
};

}  // namespace flow_test
