/*
 * Checks that analytics calls are queued and logged later by the worker, in the order they were
 * made. The log is the observation point: it is empty right after the calls, filled once the
 * dispatcher is idle, and stays empty if the object is destroyed first. The instance id request
 * goes through the same queue, so its answer comes after earlier events.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "sdk/firebase/FirebaseAnalytics.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(FirebaseAnalyticsTest, LogsEventsWithTypedParametersAndUserPropertiesInCallOrder) {
  sdk::SdkLog log;
  sdk::FirebaseAnalytics analytics(
      sdk::SdkSettings(json{{"firebase_analytics", {{"log_latency_ms", 20}}}}), log);
  // The three values differ in C++ type, and the record must keep that as "int", "double" and
  // "string" beside each value.
  analytics.LogEvent("game_start",
                     {{"level", int64_t{3}}, {"ratio", 0.25}, {"source", std::string("home")}});
  analytics.SetUserProperty("Version", "1.2.0");
  analytics.LogEvent("tutorial_start");
  // Nothing is logged on the caller's thread: the worker writes after the latency.
  EXPECT_TRUE(log.Recent("firebase_analytics", "").empty());
  ASSERT_TRUE(analytics.Dispatcher().WaitIdle(5s));

  const auto records = log.Recent("firebase_analytics", "");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["record"], "event");
  EXPECT_EQ(records[0]["data"],
            (json{{"name", "game_start"},
                  {"parameters",
                   {{{"name", "level"}, {"type", "int"}, {"value", 3}},
                    {{"name", "ratio"}, {"type", "double"}, {"value", 0.25}},
                    {{"name", "source"}, {"type", "string"}, {"value", "home"}}}}}));
  EXPECT_EQ(records[1]["record"], "user_property");
  EXPECT_EQ(records[1]["data"], (json{{"name", "Version"}, {"value", "1.2.0"}}));
  // An event without parameters is logged with an empty array. json::array() is spelled out
  // because empty braces would make a null.
  EXPECT_EQ(records[2]["data"], (json{{"name", "tutorial_start"}, {"parameters", json::array()}}));
}

TEST(FirebaseAnalyticsTest, AnswersTheInstanceIdOnItsWorkerAfterEarlierCalls) {
  sdk::SdkLog log;
  sdk::FirebaseAnalytics analytics(
      sdk::SdkSettings(json{{"firebase_analytics", {{"instance_id", "abc"}}}}), log);
  analytics.LogEvent("first");
  std::string id;
  std::thread::id thread;
  size_t loggedBefore = 0;
  analytics.GetAnalyticsInstanceIdAsync([&](const std::string& answer) {
    id = answer;
    thread = std::this_thread::get_id();
    // Counted inside the callback: a count of 1 shows the event was already logged when the answer
    // came, which a check after WaitIdle could not tell.
    loggedBefore = log.Recent("firebase_analytics", "event").size();
  });
  ASSERT_TRUE(analytics.Dispatcher().WaitIdle(5s));
  EXPECT_EQ(id, "abc");
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(loggedBefore, 1u);
}

TEST(FirebaseAnalyticsTest, DestructionDropsCallsNotYetLogged) {
  sdk::SdkLog log;
  {
    // A latency of 60 seconds keeps the event pending when the block ends. The log is declared
    // outside it so that it can still be read afterwards.
    sdk::FirebaseAnalytics analytics(
        sdk::SdkSettings(json{{"firebase_analytics", {{"log_latency_ms", 60000}}}}), log);
    analytics.LogEvent("late");
  }
  EXPECT_TRUE(log.Recent("firebase_analytics", "").empty());
}

}  // namespace
}  // namespace sdk_test
