#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "sdk/common/SdkLog.h"
#include "sdk/facebook/FacebookSdk.h"
#include "sdk/firebase/FirebaseAnalytics.h"
#include "src/analytics/FacebookAnalyticsAgent.h"
#include "src/analytics/FirebaseAnalyticsAgent.h"
#include "src/analytics/UAAnalyticsAgent.h"
#include "tests/src/services/ScriptedAppService.h"

namespace analytics_test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Velmoth::GameOps::AnalyticsParameters;
using Velmoth::GameOps::FirebaseAnalyticsAgent;

// A Firebase agent on a scripted host and the Firebase stand-in; Firebase starts not ready.
class FirebaseAgentTest : public ::testing::Test {
 protected:
  FirebaseAgentTest() {
    // Set before the agent is built, so that it starts out with a Firebase that isn't ready and
    // has to queue.
    app.FirebaseReady = false;
    agent = std::make_unique<FirebaseAnalyticsAgent>(app, firebase);
  }

  void Step() {
    // One frame at 60 a second: the third call sets frame 3 at 0.05 s. The clock is set before the
    // tick so that routines see the new time.
    ++frame;
    scheduler.SetClock(frame, frame / 60.0, frame / 60.0);
    scheduler.Tick();
  }

  // What Firebase logged, one line a record: "event name(a=int:1, b=string:x)" or
  // "property Name=value".
  Strings Logged() {
    EXPECT_TRUE(firebase.Dispatcher().WaitIdle(5s));
    Strings out;
    for (const auto& r : log.Recent(sdk::FirebaseAnalytics::kSdkName, "")) {
      const auto& d = r["data"];
      if (r["record"] == "user_property") {
        out.push_back("property " + d["name"].get<std::string>() + "=" +
                      d["value"].get<std::string>());
        continue;
      }
      std::string line = "event " + d["name"].get<std::string>();
      if (!d["parameters"].empty()) {
        line += "(";
        bool first = true;
        for (const auto& p : d["parameters"]) {
          // Strings go in bare and other values as JSON text, so a level of 2 reads "int:2" and a
          // source of home reads "string:home".
          line += (first ? "" : ", ") + p["name"].get<std::string>() + "=" +
                  p["type"].get<std::string>() + ":" +
                  (p["value"].is_string() ? p["value"].get<std::string>() : p["value"].dump());
          first = false;
        }
        line += ")";
      }
      out.push_back(line);
    }
    return out;
  }

  // The order of these members matters: they are destroyed in reverse, so the agent goes first,
  // while the Firebase, log, app and scheduler it depends on still exist.
  engine::RoutineScheduler scheduler;
  services_test::ScriptedAppService app{scheduler};
  sdk::SdkLog log;
  sdk::FirebaseAnalytics firebase{sdk::SdkSettings(), log};
  std::unique_ptr<FirebaseAnalyticsAgent> agent;
  uint64_t frame = 0;
};

TEST_F(FirebaseAgentTest, ParametersAreTypedAsFirebaseBuildsThem) {
  const std::string longText(150, 'x');
  // Two-byte characters: a cut must not split one.
  std::string accents;
  // 120 characters of two bytes make 240 bytes. The expected cut is 100 characters, or 200 bytes,
  // so the limit counts characters and not bytes.
  for (int i = 0; i < 120; ++i) accents += "\xC3\xA9";
  std::string accentsCut;
  for (int i = 0; i < 100; ++i) accentsCut += "\xC3\xA9";
  struct Row {
    const char* name;
    Velmoth::GameOps::AnalyticsValue value;
    std::string type;
    nlohmann::json logged;
  };
  // Booleans and the empty value are sent as strings. The value 1 << 40 shows that 64-bit numbers
  // aren't narrowed, and 0.5 is exact in binary, so the float still compares equal once widened to
  // a double.
  const Row rows[] = {
      {"int32", int32_t{-7}, "int", -7},
      {"int64", int64_t{1} << 40, "int", int64_t{1} << 40},
      {"float", 0.5f, "double", 0.5},
      {"double", 2.25, "double", 2.25},
      {"150 characters", longText, "string", std::string(100, 'x')},
      {"100 characters", std::string(100, 'y'), "string", std::string(100, 'y')},
      {"120 two-byte characters", accents, "string", accentsCut},
      {"true", true, "string", "True"},
      {"false", false, "string", "False"},
      {"none", std::monostate{}, "string", ""},
  };
  app.FirebaseReady = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    agent->LogEventWithParameters("e", {{"p", row.value}});
    // Waiting in each round makes the last record the one for this row.
    ASSERT_TRUE(firebase.Dispatcher().WaitIdle(5s));
    const auto records = log.Recent(sdk::FirebaseAnalytics::kSdkName, "event");
    ASSERT_FALSE(records.empty());
    const auto& p = records.back()["data"]["parameters"][0];
    EXPECT_EQ(p["type"], row.type);
    EXPECT_EQ(p["value"], row.logged);
  }
}

TEST_F(FirebaseAgentTest, QueuedCallsReachFirebaseInOrderOnceReady) {
  agent->SetUserProperty("Version", "1.0");
  agent->LogSceneName("Home", "HomeUI");
  agent->LogEvent("first");
  agent->LogEventWithParameters("second", {{"level", int32_t{2}}});
  agent->LogLoyalUser();
  Step();
  Step();
  EXPECT_TRUE(Logged().empty());
  EXPECT_EQ(agent->PendingCount(), 5u);

  app.FirebaseReady = true;
  Step();
  EXPECT_EQ(agent->PendingCount(), 0u);
  // This isn't plain call order: the three events come first, in the order they were logged, then
  // the property and the screen, though those two were handed over before them.
  EXPECT_EQ(Logged(), (Strings{"event first", "event second(level=int:2)", "event LoyalUsers",
                               "property Version=1.0",
                               "event screen_view(screen_name=string:Home, "
                               "screen_class=string:HomeUI)"}));
  // Later calls go straight through.
  agent->LogEvent("third");
  EXPECT_EQ(Logged().back(), "event third");
}

TEST_F(FirebaseAgentTest, AQueuedEventKeepsTheParametersAsTheyWereHandedOver) {
  AnalyticsParameters parameters = {{"level", int32_t{3}}, {"source", std::string("home")}};
  agent->LogEventWithParameters("game_start", parameters);
  // The caller's list is changed and extended after the call. The logged line must still say level
  // 3 and have no "extra", so the queue needs a copy of its own.
  parameters[0].second = int32_t{99};
  parameters.emplace_back("extra", std::string("later"));
  app.FirebaseReady = true;
  Step();
  EXPECT_EQ(Logged(), (Strings{"event game_start(level=int:3, source=string:home)"}));
}

TEST_F(FirebaseAgentTest, ACallMadeOnceReadyButBeforeTheFlushDoesNotOvertakeTheQueue) {
  agent->LogEvent("queued");
  agent->SetUserProperty("A", "1");
  // Firebase has become ready, but the flush routine has not had its frame yet.
  app.FirebaseReady = true;
  // Two calls are still queued here. An agent that looked only at readiness would send this one at
  // once, ahead of both.
  agent->LogEvent("direct");
  Step();
  EXPECT_EQ(Logged(), (Strings{"event queued", "property A=1", "event direct"}));
}

TEST_F(FirebaseAgentTest, AdAndRevenueCallsSendNothing) {
  // Ready from the start, so an empty log means that the calls are dropped and not merely queued.
  app.FirebaseReady = true;
  agent->LogRevenue("in_app_purchase", 1.0, "USD", "t", "p");
  agent->LogShowBannerAd();
  agent->LogShowInterstitialAd();
  agent->LogBannerAdClicked("u", "n");
  agent->LogInterstitialAdClicked("u", "n");
  agent->LogCompleteRewardedAd("u", "n");
  agent->LogRewardedAdClicked("u", "n");
  EXPECT_TRUE(Logged().empty());
  EXPECT_FALSE(agent->IsUAAgent());
}

TEST(FirebaseAgentLifeTest, DestroyingTheAgentStopsItsFlushRoutine) {
  engine::RoutineScheduler scheduler;
  services_test::ScriptedAppService app{scheduler};
  app.FirebaseReady = false;
  sdk::SdkLog log;
  sdk::FirebaseAnalytics firebase{sdk::SdkSettings(), log};
  auto agent = std::make_unique<FirebaseAnalyticsAgent>(app, firebase);
  // The constructor has already started the routine. If it outlived the agent it would go on
  // working for a destroyed object, so the count must fall to zero with the agent.
  EXPECT_EQ(app.RunningRoutines(), 1u);
  agent.reset();
  EXPECT_EQ(app.RunningRoutines(), 0u);
}

TEST(FacebookAgentTest, InitialisationContinuesOnTheMainThread) {
  struct Row {
    const char* name;
    const char* init;
    const char* line;
    bool activated;
  };
  // Only a successful answer may activate the app: the log must hold one activate_app record in
  // the first row and none in the second.
  const Row rows[] = {{"success", "success", "[FacebookSDK] Init Completed!", true},
                      {"failure", "failure", "F[FacebookSDK] Init Failed!", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::RoutineScheduler scheduler;
    services_test::ScriptedAppService app{scheduler};
    sdk::SdkLog log;
    sdk::FacebookSdk facebook(
        sdk::SdkSettings(nlohmann::json{{"facebook", {{"init", row.init}, {"init_after_ms", 0}}}}),
        log);
    // In place before the agent exists, so that no line logged during its start is missed.
    engine::LogCapture capture;
    Velmoth::GameOps::FacebookAnalyticsAgent agent(app, facebook);
    ASSERT_TRUE(facebook.Dispatcher().WaitIdle(5s));
    // The answer waits for the main thread.
    EXPECT_FALSE(capture.Contains("[FacebookSDK]"));
    app.Queue.Drain();
    EXPECT_TRUE(capture.Contains(row.line));
    EXPECT_EQ(log.Recent("facebook", "activate_app").size(), row.activated ? 1u : 0u);
    // Events go nowhere.
    agent.LogEvent("e");
    agent.LogEventWithParameters("e", {{"a", int32_t{1}}});
    EXPECT_TRUE(log.Recent("facebook", "app_event").empty());
  }
}

TEST(FacebookAgentTest, AnAnswerAfterTheAgentDiedIsDropped) {
  engine::RoutineScheduler scheduler;
  services_test::ScriptedAppService app{scheduler};
  sdk::SdkLog log;
  sdk::FacebookSdk facebook(sdk::SdkSettings(nlohmann::json{{"facebook", {{"init_after_ms", 0}}}}),
                            log);
  engine::LogCapture capture;
  {
    Velmoth::GameOps::FacebookAnalyticsAgent agent(app, facebook);
    // The wait is inside the scope so that the answer has already been given when the agent dies.
    // The drain then runs after its death, and must neither log a line nor activate the app.
    ASSERT_TRUE(facebook.Dispatcher().WaitIdle(5s));
  }
  app.Queue.Drain();
  EXPECT_FALSE(capture.Contains("[FacebookSDK]"));
  EXPECT_TRUE(log.Recent("facebook", "activate_app").empty());
}

// A user-acquisition back end that records what reaches it.
class RecordingUAAgent : public Velmoth::GameOps::UAAnalyticsAgent {
 public:
  // Both event methods add just the name, in call order, so one list shows what the base class
  // makes of a call; parameters are not kept.
  Strings events;
  void LogSceneName(std::string_view, std::string_view) override {}
  void SetUserProperty(std::string_view, std::string_view) override {}
  void LogEvent(std::string_view name) override { events.emplace_back(name); }
  void LogEventWithParameters(std::string_view name, const AnalyticsParameters&) override {
    events.emplace_back(name);
  }
  void LogRevenue(std::string_view, double, std::string_view, std::string_view,
                  std::string_view) override {}
};

TEST(UAAnalyticsAgentTest, AdAndLoyaltyCallsBecomeItsEvents) {
  struct Row {
    const char* name;
    void (*call)(RecordingUAAgent&);
    Strings events;
  };
  // Showing or clicking an ad gives a general event and then a specific one, such as "show_ad" and
  // then "show_banner". Loyalty and a completed rewarded ad give one event each.
  const Row rows[] = {
      {"loyal", [](RecordingUAAgent& a) { a.LogLoyalUser(); }, {"loyal_users"}},
      {"show banner", [](RecordingUAAgent& a) { a.LogShowBannerAd(); }, {"show_ad", "show_banner"}},
      {"show interstitial",
       [](RecordingUAAgent& a) { a.LogShowInterstitialAd(); },
       {"show_ad", "show_interstitial"}},
      {"click banner",
       [](RecordingUAAgent& a) { a.LogBannerAdClicked("u", "n"); },
       {"click_ad", "click_banner_ad"}},
      {"click interstitial",
       [](RecordingUAAgent& a) { a.LogInterstitialAdClicked("u", "n"); },
       {"click_ad", "click_interstitial_ad"}},
      {"click rewarded",
       [](RecordingUAAgent& a) { a.LogRewardedAdClicked("u", "n"); },
       {"click_ad", "click_rewarded_ad"}},
      {"complete rewarded",
       [](RecordingUAAgent& a) { a.LogCompleteRewardedAd("u", "n"); },
       {"complete_rewarded_ads"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh agent for each row, so the list compared holds that row's events alone; the
    // comparison covers their order and number too.
    RecordingUAAgent agent;
    row.call(agent);
    EXPECT_EQ(agent.events, row.events);
    EXPECT_TRUE(agent.IsUAAgent());
  }
}

}  // namespace
}  // namespace analytics_test
