#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/prefs/Preferences.h"
#include "engine/routine/RoutineScheduler.h"
#include "sdk/common/SdkLog.h"
#include "sdk/firebase/FirebaseAnalytics.h"
#include "src/analytics/AnalyticsManager.h"
#include "tests/src/analytics/ScriptedAnalyticsAgent.h"
#include "tests/src/analytics/ScriptedDeviceInfo.h"
#include "tests/src/services/ScriptedAppService.h"

namespace analytics_test {

using namespace std::chrono_literals;

// An analytics manager on a scripted host and device, the Firebase Analytics stand-in on a
// memory log, a fake clock (2026-03-02 10:00 UTC, local time UTC+2) and a preferences store
// in a temporary folder. Start() makes the manager with a user-acquisition agent and a
// plain one and starts it; Relaunch() makes a new manager on the same store, as the next
// run of the app. Step() is one frame of the given length: the main-thread queue, then
// the routines; the fake clock moves with the routines' clock.
class AnalyticsFixture : public ::testing::Test {
 protected:
  using Manager = Velmoth::GameOps::AnalyticsManager;
  static constexpr int32_t kSessionTimeout = 30;

  static engine::TimePoint StartTime() {
    using namespace std::chrono;
    return sys_days(year(2026) / 3 / 2) + 10h;
  }

  AnalyticsFixture() {
    static int counter = 0;
    folder = std::filesystem::temp_directory_path() /
             ("velmoth_analytics_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    clock = std::make_shared<engine::FakeClock>(StartTime(), 2h);
    engine::Clock::Set(clock);
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
  }

  ~AnalyticsFixture() override {
    manager.reset();
    firebase.reset();
    prefs.reset();
    engine::Clock::Set(nullptr);
    std::filesystem::remove_all(folder);
  }

  Manager& Make() {
    manager.reset();
    firebase.reset();
    firebase = std::make_unique<sdk::FirebaseAnalytics>(sdk::SdkSettings(), log);
    manager = std::make_unique<Manager>(kSessionTimeout, app, *prefs, *firebase, device);
    auto uaAgent = std::make_unique<ScriptedAnalyticsAgent>(true);
    auto plainAgent = std::make_unique<ScriptedAnalyticsAgent>(false);
    ua = uaAgent.get();
    plain = plainAgent.get();
    manager->AddAgent(std::move(uaAgent));
    manager->AddAgent(std::move(plainAgent));
    reported = 0;
    manager->SubscribeRequiredUserPropertiesReported([this] { ++reported; });
    return *manager;
  }
  Manager& Start() {
    Make().Start();
    return *manager;
  }
  // The app goes to the background now and comes back `after` later.
  void BackgroundFor(std::chrono::seconds after) {
    app.Pause(true);
    clock->Advance(after);
    app.Pause(false);
  }
  // The app quits now and is started again `after` later.
  void Relaunch(std::chrono::seconds after) {
    app.Quit();
    manager.reset();
    clock->Advance(after);
    Start();
  }

  // An empty store and the start time again, for the next row of a table.
  void Fresh() {
    manager.reset();
    prefs->DeleteAll();
    clock->SetUtc(StartTime());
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

  // The user properties Firebase received, as "Name=value", in order.
  std::vector<std::string> FirebaseUserProperties() {
    EXPECT_TRUE(firebase->Dispatcher().WaitIdle(5s));
    std::vector<std::string> out;
    for (const auto& r : log.Recent(sdk::FirebaseAnalytics::kSdkName, "user_property"))
      out.push_back(r["data"]["name"].get<std::string>() + "=" +
                    r["data"]["value"].get<std::string>());
    return out;
  }
  int64_t NowUnix() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock->UtcNow().time_since_epoch())
        .count();
  }

  std::filesystem::path folder;
  std::shared_ptr<engine::FakeClock> clock;
  std::unique_ptr<engine::Preferences> prefs;
  engine::RoutineScheduler scheduler;
  services_test::ScriptedAppService app{scheduler};
  ScriptedDeviceInfo device;
  sdk::SdkLog log;
  std::unique_ptr<sdk::FirebaseAnalytics> firebase;
  std::unique_ptr<Manager> manager;
  ScriptedAnalyticsAgent* ua = nullptr;
  ScriptedAnalyticsAgent* plain = nullptr;
  int reported = 0;
  uint64_t frame = 0;
  double time = 0;
};

}  // namespace analytics_test
