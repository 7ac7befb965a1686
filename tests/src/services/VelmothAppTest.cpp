#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/notifications/LocalNotifications.h"
#include "tests/src/services/VelmothAppFixture.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;
using Velmoth::GameOps::VelmothApp;

class VelmothAppTest : public VelmothAppFixture {};

// A second host logs the error, never reads the configuration file, keeps the first as the
// instance, hears no application events and, when it dies, leaves the first in place.
TEST_F(VelmothAppTest, ASecondHostRefusesAndStaysInert) {
  VelmothApp* first = Make();
  ASSERT_EQ(VelmothApp::Instance(), first);
  EXPECT_EQ(configLoads, 1);

  engine::LogCapture log;
  ScriptedAppAnalytics* firstAnalytics = analytics;
  VelmothApp* second = Make();
  EXPECT_TRUE(log.Contains("Velmoth instance is already created!"));
  EXPECT_EQ(configLoads, 1);
  EXPECT_EQ(analytics, firstAnalytics);  // no analytics manager made for the second
  EXPECT_EQ(second->GetRemoteConfigsManager(), nullptr);
  EXPECT_EQ(VelmothApp::Instance(), first);

  int secondPauses = 0;
  second->OnAppPaused.Subscribe([&](bool) { ++secondPauses; });
  world.SetApplicationPaused(true);
  EXPECT_EQ(secondPauses, 0);
  EXPECT_TRUE(first->IsAppPaused());
  EXPECT_FALSE(second->IsAppPaused());

  world.DestroyImmediate(&second->Object());
  EXPECT_EQ(VelmothApp::Instance(), first);
  world.DestroyImmediate(&first->Object());
  EXPECT_EQ(VelmothApp::Instance(), nullptr);
}

struct FrameRateRow {
  const char* name;
  // Frame lengths of the first interval (repeated until it ends), then of the second.
  std::vector<float> first, second;
  int32_t firstAverage, secondAverage;
  std::vector<bool> raised;
};

// The low-performance line is 48 frames a second on the truncated average of an interval;
// the state changes (and is raised) only when it flips.
TEST_F(VelmothAppTest, FrameRateAgainstTheLowPerformanceLine) {
  const std::vector<FrameRateRow> rows = {
      // Frames of 1/64 s and 1/32 s average exactly 48; 0.75 s holds 16 pairs of them.
      {"exactly 48 is normal", {1 / 64.f, 1 / 32.f}, {1 / 64.f, 1 / 32.f}, 48, 48, {}},
      {"47.9 truncates to 47 and is low", {1 / 47.9f}, {1 / 47.9f}, 47, 47, {true}},
      {"back to normal at 48", {1 / 30.f}, {1 / 64.f, 1 / 32.f}, 29, 48, {true, false}},
      {"a frame of no time is low", {0.f, 1 / 64.f}, {1 / 64.f}, 0, 64, {true, false}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetConfig("fps_update_interval", "0.75");
    VelmothApp* app = Make();
    std::vector<bool> raised;
    app->OnAppPerfChanged.Subscribe([&](bool low) { raised.push_back(low); });
    auto interval = [&](const std::vector<float>& frames) {
      // Runs frames until one interval has ended (the average changes or the time is up).
      float spent = 0;
      for (size_t i = 0; spent < 0.75f; ++i) {
        const float dt = frames[i % frames.size()];
        world.Step(dt);
        spent += dt;
      }
    };
    interval(row.first);
    EXPECT_EQ(app->AverageFPS(), row.firstAverage);
    interval(row.second);
    EXPECT_EQ(app->AverageFPS(), row.secondAverage);
    EXPECT_EQ(raised, row.raised);
    world.DestroyImmediate(&app->Object());
  }
}

TEST_F(VelmothAppTest, TwoLowIntervalsInARowRaiseOnce) {
  SetConfig("fps_update_interval", "0.5");
  VelmothApp* app = Make();
  std::vector<bool> raised;
  app->OnAppPerfChanged.Subscribe([&](bool low) { raised.push_back(low); });
  for (int i = 0; i < 32; ++i) world.Step(1 / 16.f);  // four intervals at 16 fps
  EXPECT_EQ(raised, std::vector<bool>{true});
  EXPECT_TRUE(app->IsAppInLowPerformance());
  EXPECT_EQ(app->AverageFPS(), 16);
}

struct WatchOffRow {
  const char* name;
  const char* enabled;
  const char* interval;
  bool intervalError;  // the interval's value is reported
};

// With the watch off (by the switch, or by an interval that measures nothing) the average
// stays 0 and nothing is raised, however slow the frames.
TEST_F(VelmothAppTest, FrameRateWatchOff) {
  const std::vector<WatchOffRow> rows = {
      {"switched off: the interval is never read", "False", "not a number", false},
      {"interval zero", "True", "0", true},
      {"interval negative", "True", "-2", true},
      {"interval not a number", "True", "soon", true},
      {"interval beyond a float", "True", "1e300", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetConfig("enable_fps_counter", row.enabled);
    SetConfig("fps_update_interval", row.interval);
    engine::LogCapture log;
    VelmothApp* app = Make();
    EXPECT_EQ(log.Contains("fps_update_interval"), row.intervalError);
    int raised = 0;
    app->OnAppPerfChanged.Subscribe([&](bool) { ++raised; });
    for (int i = 0; i < 30; ++i) world.Step(1 / 10.f);
    EXPECT_EQ(app->AverageFPS(), 0);
    EXPECT_EQ(raised, 0);
    world.DestroyImmediate(&app->Object());
  }
}

enum class Report { Pause, Resume, FocusLost, FocusGained };

struct PauseRow {
  const char* name;
  std::vector<Report> before;  // brought the host here, not counted
  std::vector<Report> reports;
  std::vector<bool> raised;
};

// Focus lost counts as paused; a report of the state already seen raises nothing.
TEST_F(VelmothAppTest, PauseAndFocusRaiseOncePerChange) {
  const std::vector<PauseRow> rows = {
      {"pause then focus lost", {}, {Report::Pause, Report::FocusLost}, {true}},
      {"focus lost then pause", {}, {Report::FocusLost, Report::Pause}, {true}},
      {"focus regained then resume",
       {Report::Pause, Report::FocusLost},
       {Report::FocusGained, Report::Resume},
       {false}},
      {"resume while running", {}, {Report::Resume, Report::FocusGained}, {}},
      {"pause, resume, pause",
       {},
       {Report::Pause, Report::Resume, Report::Pause},
       {true, false, true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VelmothApp* app = Make();
    auto send = [&](Report r) {
      switch (r) {
        case Report::Pause:
          world.SetApplicationPaused(true);
          break;
        case Report::Resume:
          world.SetApplicationPaused(false);
          break;
        case Report::FocusLost:
          world.SetApplicationFocus(false);
          break;
        case Report::FocusGained:
          world.SetApplicationFocus(true);
          break;
      }
    };
    for (Report r : row.before) send(r);
    std::vector<bool> raised;
    app->OnAppPaused.Subscribe([&](bool paused) { raised.push_back(paused); });
    for (Report r : row.reports) send(r);
    EXPECT_EQ(raised, row.raised);
    EXPECT_EQ(app->IsAppPaused(), row.raised.empty() ? !row.before.empty() : row.raised.back());
    world.DestroyImmediate(&app->Object());
  }
}

// The day changes while the app is in the background: the day check of the resume raises
// OnDateChanged before OnAppPaused(false), and the ad counts are copied after the
// listeners (the analytics manager among them) had their turn.
TEST_F(VelmothAppTest, ADayChangeInTheBackgroundIsRaisedBeforeTheResume) {
  VelmothApp* app = Make();
  ASSERT_NE(analytics, nullptr);
  analytics->Interstitials = 4;
  std::vector<std::string> order;
  app->OnDateChanged.Subscribe([&] {
    order.push_back("date");
    analytics->Interstitials = 0;  // the manager starts the new day's counts
  });
  app->OnAppPaused.Subscribe([&](bool paused) { order.push_back(paused ? "pause" : "resume"); });
  RunFrame();
  world.SetApplicationPaused(true);
  SetLocal(std::chrono::year(2027) / 3 / 6, 9h);
  world.SetApplicationPaused(false);
  EXPECT_EQ(order, (std::vector<std::string>{"pause", "date", "resume"}));
  EXPECT_EQ(app->InterstitialAdNumber(), 0);
  RunFrames(3);
  EXPECT_EQ(order.size(), 3u);  // the frames see the same day
}

struct DayRow {
  const char* name;
  std::chrono::year_month_day day;
  std::chrono::seconds time, offset;
  int raised;
};

// Only the local day of the month is compared, checked once per frame.
TEST_F(VelmothAppTest, TheDayWatchComparesTheLocalDayOfTheMonth) {
  using std::chrono::year;
  const std::vector<DayRow> rows = {
      {"next day", year(2027) / 3 / 6, 1h, {}, 1},
      {"same day, later hour", year(2027) / 3 / 5, 23h, {}, 0},
      {"same day of the next month", year(2027) / 4 / 5, 12h, {}, 0},
      // 12:00 UTC on the 5th both times: only the local day moved.
      {"a time zone east of the date line", year(2027) / 3 / 6, 1h, 13h, 1},
      // 04:00 UTC on the 6th, still the evening of the 5th locally.
      {"UTC past midnight, local time not", year(2027) / 3 / 5, 23h, -5h, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetLocal(std::chrono::year(2027) / 3 / 5, 12h);
    VelmothApp* app = Make();
    int raised = 0;
    app->OnDateChanged.Subscribe([&] { ++raised; });
    RunFrame();
    SetLocal(row.day, row.time, row.offset);
    RunFrames(3);
    EXPECT_EQ(raised, row.raised);
    world.DestroyImmediate(&app->Object());
  }
}

// Work handed over from worker threads runs on the main thread at the start of the next
// frame, each thread's work in the order it was handed over, none of it during the call.
TEST_F(VelmothAppTest, RunOnMainThreadFromWorkersRunsInOrderOnTheNextFrame) {
  VelmothApp* app = Make();
  const auto mainThread = std::this_thread::get_id();
  constexpr int kThreads = 4, kEach = 200;
  std::mutex mutex;
  std::vector<std::pair<int, int>> ran;
  std::atomic<int> offMain{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        app->RunOnMainThread([&, t, i] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          std::lock_guard lock(mutex);
          ran.emplace_back(t, i);
        });
      }
    });
  }
  for (auto& w : workers) w.join();
  EXPECT_TRUE(ran.empty());
  RunFrame();
  ASSERT_EQ(ran.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(offMain.load(), 0);
  std::vector<int> next(kThreads, 0);
  for (const auto& [t, i] : ran) {
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
}

// Handed over on the main thread, also from inside main-thread work, the action runs after
// the call has returned: at the next frame.
TEST_F(VelmothAppTest, RunOnMainThreadNeverRunsDuringTheCall) {
  VelmothApp* app = Make();
  std::vector<uint64_t> frames;
  app->RunOnMainThread([&] {
    frames.push_back(Frame());
    app->RunOnMainThread([&] { frames.push_back(Frame()); });
  });
  EXPECT_TRUE(frames.empty());
  RunFrame();
  RunFrame();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1], frames[0] + 1);
}

// Once the host has died, work handed to it is dropped rather than run without it.
TEST_F(VelmothAppTest, WorkHandedToADeadHostIsDropped) {
  VelmothApp* app = Make();
  bool ran = false;
  app->RunOnMainThread([&] { ran = true; });
  world.DestroyImmediate(&app->Object());
  RunFrame();
  EXPECT_FALSE(ran);
}

// Subscriptions from several threads while the main thread raises the event: none is lost,
// and each listener hears each later raise once.
TEST_F(VelmothAppTest, EventListsSurviveConcurrentSubscription) {
  VelmothApp* app = Make();
  constexpr int kThreads = 4, kEach = 100;
  std::atomic<int> heard{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&] {
      std::vector<engine::ListenerId> extra;
      for (int i = 0; i < kEach; ++i) {
        app->SubscribeAppPerfChanged([&](bool) { ++heard; });
        extra.push_back(app->SubscribeAppPerfChanged([](bool) {}));
      }
      for (auto id : extra) app->UnSubscribeAppPerfChanged(id);
    });
  }
  std::thread raiser([&] {
    while (!stop) app->OnAppPerfChanged.Invoke(true);
  });
  for (auto& w : workers) w.join();
  stop = true;
  raiser.join();
  EXPECT_EQ(app->OnAppPerfChanged.Count(), static_cast<size_t>(kThreads * kEach));
  heard = 0;
  app->OnAppPerfChanged.Invoke(false);
  EXPECT_EQ(heard.load(), kThreads * kEach);
}

// Firebase's answer reaches the host on the main thread: it registers the host's default
// remote values next to the game's and initialises the remote configuration manager, which
// (on a first run) tells the host to apply them: OnRemoteConfigsUpdated.
TEST_F(VelmothAppTest, FirebaseReadinessInitialisesTheRemoteConfigurationManager) {
  sdk::SdkLog sdkLog;
  sdk::FirebaseApp firebase(
      sdk::SdkSettings(nlohmann::json{{"firebase_app", {{"ready_after_ms", 0}}}}), sdkLog);
  auto setup = MakeSetup();
  setup.Firebase = &firebase;
  VelmothApp* app = Make(std::move(setup));
  int updated = 0;
  app->OnRemoteConfigsUpdated.Subscribe([&] { ++updated; });
  ASSERT_TRUE(app->AddDefaultRemoteConfig("active_time_challenge_mode", false).Ok());
  EXPECT_FALSE(app->IsFirebaseReady());

  ASSERT_TRUE(host.RunUntilWithin([&] { return app->IsFirebaseReady(); }, 5s));
  ASSERT_EQ(service.RegisteredDefaults.size(), 1u);
  const auto& defaults = service.RegisteredDefaults[0];
  EXPECT_EQ(defaults.size(), 9u);
  EXPECT_EQ(std::get<std::string>(defaults.at("banner_ad_id")),
            "ca-app-pub-3940256099942544/6300978111");
  EXPECT_EQ(std::get<int64_t>(defaults.at("padding_banner_x_value")), 0);
  EXPECT_EQ(std::get<bool>(defaults.at("use_adaptive_banner")), true);
  EXPECT_EQ(std::get<bool>(defaults.at("performance_monitor")), false);
  EXPECT_EQ(std::get<bool>(defaults.at("active_time_challenge_mode")), false);

  EXPECT_EQ(updated, 0);
  ASSERT_TRUE(service.AnswerDefaults());
  RunFrame();
  EXPECT_TRUE(app->GetRemoteConfigsManager()->IsInitialized());
  EXPECT_EQ(updated, 1);
}

struct NotReadyRow {
  const char* name;
  const char* answer;
};

// An answer other than available (or none at all) leaves the host waiting for good.
TEST_F(VelmothAppTest, FirebaseNotAvailableLeavesTheHostWaiting) {
  for (const NotReadyRow& row : {NotReadyRow{"unavailable", "unavailable"}, {"never", "never"}}) {
    SCOPED_TRACE(row.name);
    sdk::SdkLog sdkLog;
    sdk::FirebaseApp firebase(
        sdk::SdkSettings(
            nlohmann::json{{"firebase_app", {{"answer", row.answer}, {"ready_after_ms", 0}}}}),
        sdkLog);
    auto setup = MakeSetup();
    setup.Firebase = &firebase;
    VelmothApp* app = Make(std::move(setup));
    ASSERT_TRUE(firebase.Dispatcher().WaitIdle(5s));
    RunFrames(3);
    EXPECT_FALSE(app->IsFirebaseReady());
    EXPECT_TRUE(service.RegisteredDefaults.empty());
    EXPECT_FALSE(app->GetRemoteConfigsManager()->IsInitialized());
    world.DestroyImmediate(&app->Object());
  }
}

// A Firebase answer still on its way when the host dies is dropped.
TEST_F(VelmothAppTest, AFirebaseAnswerAfterTheHostDiedIsDropped) {
  sdk::SdkLog sdkLog;
  sdk::FirebaseApp firebase(
      sdk::SdkSettings(nlohmann::json{{"firebase_app", {{"ready_after_ms", 0}}}}), sdkLog);
  auto setup = MakeSetup();
  setup.Firebase = &firebase;
  VelmothApp* app = Make(std::move(setup));
  world.DestroyImmediate(&app->Object());
  ASSERT_TRUE(firebase.Dispatcher().WaitIdle(5s));
  RunFrames(2);
  EXPECT_TRUE(service.RegisteredDefaults.empty());
}

TEST_F(VelmothAppTest, ADefaultRemoteValueAddedTwiceKeepsTheFirst) {
  VelmothApp* app = Make();
  ASSERT_TRUE(app->AddDefaultRemoteConfig("active_time_challenge_mode", false).Ok());
  engine::LogCapture log;
  EXPECT_FALSE(app->AddDefaultRemoteConfig("active_time_challenge_mode", true).Ok());
  EXPECT_TRUE(log.Contains("active_time_challenge_mode"));
  EXPECT_EQ(std::get<bool>(app->DefaultRemoteConfigs().at("active_time_challenge_mode")), false);
}

struct FirstFetchRow {
  const char* name;
  const char* autoRun;
  size_t fetches;
  int leftToGame;
};

// Each report of the user properties starts a routine that waits for the manager's
// initialisation and then runs the first fetch, or leaves it to the game.
TEST_F(VelmothAppTest, TheFirstFetchWaitsForTheInitialisedManager) {
  const std::vector<FirstFetchRow> rows = {
      {"auto run", "True", 1, 0},
      {"left to the game", "False", 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedRemoteConfigService fresh;
    SetConfig("auto_run_first_fetch", row.autoRun);
    auto setup = MakeSetup();
    setup.RemoteConfigs = &fresh;
    VelmothApp* app = Make(std::move(setup));
    int leftToGame = 0;
    app->ShouldRunFirstFetchRemoteConfigs.Subscribe([&] { ++leftToGame; });
    analytics->ReportUserProperties();
    RunFrames(5);
    EXPECT_TRUE(fresh.FetchExpiries.empty());
    EXPECT_EQ(leftToGame, 0);

    app->GetRemoteConfigsManager()->Initialize({});
    ASSERT_TRUE(fresh.AnswerDefaults());
    RunFrames(3);
    EXPECT_EQ(fresh.FetchExpiries.size(), row.fetches);
    if (row.fetches) {
      EXPECT_EQ(fresh.FetchExpiries[0], 3600u);
    }
    EXPECT_EQ(leftToGame, row.leftToGame);
    world.DestroyImmediate(&app->Object());
  }
}

// The host's start-up readings: the session time-out and the ad counts reach the analytics
// manager and the host, which starts it once.
TEST_F(VelmothAppTest, CreationReadsTheConfigurationIntoTheServices) {
  VelmothApp* app = Make();
  ASSERT_NE(analytics, nullptr);
  EXPECT_EQ(analytics->SessionTimeout, 300);
  EXPECT_EQ(analytics->StartCalls, 1);
  EXPECT_EQ(app->FBAppId(), "000000000000000");
  EXPECT_EQ(app->AdPlatform(), "none");
  ASSERT_NE(app->GetRemoteConfigsManager(), nullptr);
  EXPECT_FALSE(app->IsAppPaused());
  EXPECT_FALSE(app->IsFirebaseReady());
  EXPECT_FALSE(app->ShouldMuteVideoAd());
}

struct BadConfigRow {
  const char* name;
  const char* key;
  std::optional<std::string> value;
  const char* logged;  // a fragment of the error
  int32_t sessionTimeout;
};

// A configuration value that is missing, malformed or out of range is logged naming it and
// read as its fallback; the host is made all the same.
TEST_F(VelmothAppTest, ABadConfigurationValueIsLoggedAndFallsBack) {
  const std::vector<BadConfigRow> rows = {
      {"missing", "duration_session_timeout", std::nullopt, "duration_session_timeout", 0},
      {"not an integer", "duration_session_timeout", "5 minutes", "duration_session_timeout", 0},
      {"beyond an int", "duration_session_timeout", "4294967596", "out of range", 0},
      {"missing Facebook id", "fb_app_id", std::nullopt, "fb_app_id", 300},
      {"malformed switch", "enable_fps_counter", "yes", "enable_fps_counter", 300},
  };
  const std::string shipped = configText;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    configText = shipped;
    SetConfig(row.key, row.value);
    engine::LogCapture log;
    VelmothApp* app = Make();
    EXPECT_TRUE(log.Contains(row.logged));
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->SessionTimeout, row.sessionTimeout);
    RunFrames(2);
    world.DestroyImmediate(&app->Object());
  }
}

// A file that does not parse leaves every value missing; the host still runs its frames.
TEST_F(VelmothAppTest, AConfigurationThatDoesNotParseStopsNothing) {
  configText = "[General\nenable_fps_counter = True\n";
  engine::LogCapture log;
  VelmothApp* app = Make();
  EXPECT_TRUE(log.Contains("Expect ']'!"));
  EXPECT_TRUE(log.Contains("fb_app_id"));
  RunFrames(3);
  EXPECT_EQ(app->AverageFPS(), 0);
  EXPECT_EQ(app->FBAppId(), "");
}

// The tracking-permission component sits on the host's child, knows the host, reports that
// no permission applies here, and survives scene loads with the host, which makes its own
// object persistent; a second host does neither.
TEST_F(VelmothAppTest, TheTrackingComponentLivesOnTheHostsChild) {
  VelmothApp* app = Make();
  auto* tracking = app->TrackingTransparency();
  ASSERT_NE(tracking, nullptr);
  EXPECT_EQ(tracking->Object().Name(), "VelmothTrackingTransparency");
  EXPECT_EQ(tracking->Object().GetTransform().Parent(), &app->Object().GetTransform());
  EXPECT_EQ(tracking->AppService(), app);
  EXPECT_EQ(tracking->Status(),
            Velmoth::GameOps::VelmothTrackingTransparency::TrackingStatus::NotApplicable);

  world.CreateObject("Scene object");
  world.UnloadScene();
  RunFrame();
  EXPECT_EQ(VelmothApp::Instance(), app);
  EXPECT_EQ(app->TrackingTransparency(), tracking);
  EXPECT_EQ(world.Find("Scene object"), nullptr);

  engine::LogCapture log;
  VelmothApp* second = Make();
  EXPECT_EQ(second->TrackingTransparency(), nullptr);
  EXPECT_FALSE(second->Object().Persistent());
}

// The host's notification manager reaches the service handed to it.
TEST_F(VelmothAppTest, TheNotificationManagerReachesTheService) {
  sdk::SdkLog sdkLog;
  sdk::LocalNotifications notices(
      sdk::SdkSettings(nlohmann::json{{"local_notifications", {{"persist", false}}}}), sdkLog,
      folder);
  auto setup = MakeSetup();
  setup.Notifications = &notices;
  VelmothApp* app = Make(std::move(setup));
  auto* manager = app->GetNotificationManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(&manager->AppService(), app);
  manager->CreateChannel("daily", "Daily", "");
  manager->SendNotification("daily", "title", "text", clock->UtcNow() + 1h);
  EXPECT_EQ(notices.Scheduled().size(), 1u);
}

// Routines a service starts through the host resume on later frames, stop when told, and
// end with the host.
TEST_F(VelmothAppTest, RoutinesStartedThroughTheHostAreOwnedByIt) {
  VelmothApp* app = Make();
  Velmoth::GameOps::IMainAppService& service = *app;
  int ticks = 0, stoppedTicks = 0;
  auto counter = [](int& count) -> engine::Routine {
    while (true) {
      ++count;
      co_await engine::NextFrame();
    }
  };
  engine::RoutineHandle kept = service.StartRoutine(counter(ticks));
  engine::RoutineHandle stopped = service.StartRoutine(counter(stoppedTicks));
  ASSERT_TRUE(kept.IsRunning());
  RunFrames(3);
  service.StopRoutine(stopped);
  const int atStop = stoppedTicks;
  RunFrames(3);
  EXPECT_EQ(stoppedTicks, atStop);
  EXPECT_GE(ticks, 6);
  world.DestroyImmediate(&app->Object());
  EXPECT_FALSE(kept.IsRunning());
}

}  // namespace
}  // namespace services_test
