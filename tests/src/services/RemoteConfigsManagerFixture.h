#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/prefs/Preferences.h"
#include "engine/routine/RoutineScheduler.h"
#include "src/services/RemoteConfigsManager.h"
#include "tests/src/services/ScriptedAppService.h"
#include "tests/src/services/ScriptedRemoteConfigService.h"

namespace services_test {

// A remote configuration manager on a scripted host and service, a fake clock and a
// preferences store in a temporary folder. Step() is one frame of the given length: the
// main-thread queue first, then the routines, as the frame loop runs them; the fake clock
// moves with the routines' clock.
class RemoteConfigsManagerFixture : public ::testing::Test {
 protected:
  using Manager = Velmoth::GameOps::RemoteConfigsManager;

  RemoteConfigsManagerFixture() {
    static int counter = 0;
    folder =
        std::filesystem::temp_directory_path() /
        ("velmoth_remoteconfigs_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    clock = std::make_shared<engine::FakeClock>(engine::TimePoint(std::chrono::hours(24 * 20000)));
    engine::Clock::Set(clock);
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    engine::Preferences::SetInstance(prefs.get());
  }

  ~RemoteConfigsManagerFixture() override {
    manager.reset();
    engine::Preferences::SetInstance(nullptr);
    prefs.reset();
    engine::Clock::Set(nullptr);
    std::filesystem::remove_all(folder);
  }

  Manager& Make(int32_t cacheExpired = 3600, int32_t retry = 60) {
    manager = std::make_unique<Manager>(cacheExpired, retry, app, service);
    return *manager;
  }

  void Step(double seconds = 1.0 / 60) {
    ++frame;
    time += seconds;
    clock->Advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(seconds)));
    app.Queue.Drain();
    scheduler.SetClock(frame, time, time);
    scheduler.Tick();
  }
  void Steps(int n, double seconds = 1.0 / 60) {
    for (int i = 0; i < n; ++i) Step(seconds);
  }
  // Steps frames of `seconds` until `done` holds, at most `limit` frames; true when it held.
  template <class Done>
  bool StepUntil(Done done, int limit, double seconds = 1.0) {
    for (int i = 0; i < limit && !done(); ++i) Step(seconds);
    return done();
  }

  int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock->UtcNow().time_since_epoch())
        .count();
  }

  // Initialised as on a device's first run, with the defaults registered.
  void InitializeFirstRun() {
    manager->Initialize({{"use_adaptive_banner", true}});
    ASSERT_TRUE(service.AnswerDefaults());
    Step();
    ASSERT_TRUE(manager->IsInitialized());
  }

  std::filesystem::path folder;
  std::shared_ptr<engine::FakeClock> clock;
  std::unique_ptr<engine::Preferences> prefs;
  engine::RoutineScheduler scheduler;
  ScriptedAppService app{scheduler};
  ScriptedRemoteConfigService service;
  std::unique_ptr<Manager> manager;
  uint64_t frame = 0;
  double time = 0;
};

}  // namespace services_test
