#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sdk/facebook/FacebookSdk.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(FacebookSdkTest, InitAnswersAsConfiguredOnItsWorker) {
  struct Row {
    const char* name;
    const char* init;
    int callbacks;
    bool initialized;
  };
  const Row rows[] = {{"success", "success", 1, true},
                      {"failure", "failure", 1, false},
                      {"never", "never", 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sdk::SdkLog log;
    sdk::FacebookSdk facebook(
        sdk::SdkSettings(json{{"facebook", {{"init", row.init}, {"init_after_ms", 30}}}}), log);
    std::atomic<int> callbacks{0};
    std::thread::id thread;
    bool initializedInCallback = false;
    facebook.Init([&] {
      thread = std::this_thread::get_id();
      // Sampled inside the callback because the state must already be set when the callback runs,
      // not merely afterwards.
      initializedInCallback = facebook.IsInitialized();
      ++callbacks;
    });
    // Init returns before its answer: the configured 30 ms have not passed yet, so the state is
    // still unset here.
    EXPECT_FALSE(facebook.IsInitialized());
    ASSERT_TRUE(facebook.Dispatcher().WaitIdle(5s));
    EXPECT_EQ(callbacks, row.callbacks);
    // A failed initialisation also calls back once, so a callback alone is no proof of success;
    // callers have to ask IsInitialized.
    EXPECT_EQ(facebook.IsInitialized(), row.initialized);
    if (row.callbacks) {
      EXPECT_NE(thread, std::this_thread::get_id());
      EXPECT_EQ(initializedInCallback, row.initialized);
      const auto answers = log.Recent("facebook", "init_answer");
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0]["data"]["initialized"], row.initialized);
    }
  }
}

TEST(FacebookSdkTest, EventsAndActivationBeforeInitialisationAreLoggedAsRefused) {
  sdk::SdkLog log;
  sdk::FacebookSdk facebook(sdk::SdkSettings(json{{"facebook", {{"init_after_ms", 0}}}}), log);
  facebook.LogAppEvent("early");
  facebook.ActivateApp();
  // An empty callback is accepted, and initialisation must still complete for the calls below to
  // be let through.
  facebook.Init({});
  ASSERT_TRUE(facebook.Dispatcher().WaitIdle(5s));
  facebook.LogAppEvent("level_done", {{"level", 4}});
  facebook.ActivateApp();

  const auto events = log.Recent("facebook", "app_event");
  // The refused call leaves a record as well, so both calls are counted.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["data"]["refused"], true);
  EXPECT_EQ(events[1]["data"],
            (json{{"name", "level_done"}, {"parameters", {{"level", 4}}}, {"refused", false}}));
  const auto activations = log.Recent("facebook", "activate_app");
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[0]["data"]["refused"], true);
  EXPECT_EQ(activations[1]["data"]["refused"], false);
}

}  // namespace
}  // namespace sdk_test
