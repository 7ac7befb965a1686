#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/firebase/FirebaseRemoteConfig.h"
#include "src/services/FirebaseRemoteConfigService.h"
#include "tests/src/services/RemoteConfigsManagerFixture.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;
using Velmoth::GameOps::FirebaseRemoteConfigService;

// The manager over the remote configuration stand-in, answering on its worker thread, across
// two runs of the app sharing one data folder and one preferences file.
class RemoteConfigsStandInTest : public RemoteConfigsManagerFixture {
 protected:
  void StartRun(nlohmann::json more = nlohmann::json::object()) {
    manager.reset();
    adapter.reset();
    standIn.reset();
    nlohmann::json section = {{"fetch_latency_ms", {0, 5}},
                              {"defaults_latency_ms", {0, 5}},
                              {"activate_latency_ms", {0, 5}}};
    section.update(more);
    standIn = std::make_unique<sdk::FirebaseRemoteConfig>(
        sdk::SdkSettings(nlohmann::json{{"firebase_remote_config", section}}), log, folder);
    adapter = std::make_unique<FirebaseRemoteConfigService>(*standIn);
    manager = std::make_unique<Manager>(3600, 60, app, *adapter);
  }
  // Frames of 1/60 s with real time between them, so the worker can answer.
  template <class Done>
  bool RunUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < until) {
      Step();
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
  ~RemoteConfigsStandInTest() override {
    manager.reset();
    adapter.reset();
    standIn.reset();
  }

  sdk::SdkLog log;
  std::unique_ptr<sdk::FirebaseRemoteConfig> standIn;
  std::unique_ptr<FirebaseRemoteConfigService> adapter;
};

TEST_F(RemoteConfigsStandInTest, AFirstRunReadsDefaultsAndTheNextRunTheFetchedValues) {
  std::ofstream(folder / "remote_config.json") << R"({"use_adaptive_banner": false})";
  StartRun();
  manager->Initialize({{"use_adaptive_banner", true}});
  ASSERT_TRUE(RunUntil([&] { return manager->IsInitialized(); }));
  EXPECT_EQ(app.AppliedCount, 1);
  EXPECT_EQ(app.AppliedOffMainThread, 0);
  EXPECT_TRUE(adapter->GetBoolean("use_adaptive_banner"));  // the default, applied

  manager->Run();
  ASSERT_TRUE(RunUntil([&] { return manager->IsFirstFetchCompleted(); }));
  EXPECT_FALSE(adapter->GetBoolean("use_adaptive_banner"));  // activated, not applied
  EXPECT_EQ(app.AppliedCount, 1);
  EXPECT_EQ(prefs->GetInt(Manager::KEY_REMOTE_CONFIGS_EXISTED), 1);

  StartRun();  // the next start of the app
  app.AppliedCount = 0;
  manager->Initialize({{"use_adaptive_banner", true}});
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_EQ(app.AppliedCount, 1);
  EXPECT_FALSE(adapter->GetBoolean("use_adaptive_banner"));
  EXPECT_TRUE(log.Recent("remote_config", "set_defaults").size() == 1u);  // first run only
}

TEST_F(RemoteConfigsStandInTest, TheStandInsThrottleAnswerHoldsTheNextFetchFor1800s) {
  std::ofstream(folder / "remote_config.json") << "{}";
  StartRun({{"throttle_max_fetches", 1}, {"throttle_window_s", 7200}});
  manager->Initialize({});
  ASSERT_TRUE(RunUntil([&] { return manager->IsInitialized(); }));
  manager->Run();
  ASSERT_TRUE(RunUntil([&] { return manager->IsFirstFetchCompleted(); }));
  // The cache expiry passes; the next fetch reaches the server and is refused.
  Step(3600);
  ASSERT_TRUE(RunUntil([&] { return manager->ShouldWaitForNextFetchTime() > 0; }));
  EXPECT_EQ(manager->ShouldWaitForNextFetchTime(), Now() + Manager::DURATION_THROTTLED_WAIT);
  EXPECT_EQ(adapter->Info().FailureReason, sdk::FetchFailureReason::Throttled);
}

}  // namespace
}  // namespace services_test
