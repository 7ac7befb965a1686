/*
 * Lets tests drive a FirebaseRemoteConfig in plain sequential code. A test writes the values file
 * or hands over a CountingSource, calls Make, then uses Fetch, Activate or SetDefaults, which
 * start an asynchronous call and wait until the dispatcher is idle. The folder, fake clock and log
 * belong to the fixture, so a second Make acts like a restart over the same data.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Clock.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/firebase/FirebaseRemoteConfig.h"

namespace sdk_test {

// A source that counts its reads and answers what the test put in it.
class CountingSource : public sdk::IRemoteConfigSource {
 public:
  explicit CountingSource(std::string text)
      : _text(std::make_shared<std::string>(std::move(text))) {}
  engine::Result<std::string> Read() override {
    ++*Reads;
    return *_text;
  }
  std::string Describe() const override { return "counting source"; }

  // Shared so that a test can copy the pointer before it gives the source away to Make, and still
  // read the count afterwards.
  std::shared_ptr<std::atomic<int>> Reads = std::make_shared<std::atomic<int>>(0);

 private:
  std::shared_ptr<std::string> _text;
};

// The remote configuration stand-in in a temporary data folder, with a fake clock and no
// latency unless a test asks for it. Calls wait for their answer (on the stand-in's worker).
class RemoteConfigFixture : public ::testing::Test {
 protected:
  RemoteConfigFixture() {
    static int counter = 0;
    // The process id keeps parallel test processes apart, the counter the tests within one
    // process. A folder left by an earlier process with the same id is removed first.
    folder = std::filesystem::temp_directory_path() /
             ("velmoth_rc_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Starts 20000 days after the clock's epoch, so results do not depend on the machine's time.
    clock = std::make_shared<engine::FakeClock>(engine::TimePoint(std::chrono::hours(24 * 20000)));
    engine::Clock::Set(clock);
  }
  ~RemoteConfigFixture() override {
    // Goes first, while the folder and the fake clock it was built over are still in place.
    config.reset();
    engine::Clock::Set(nullptr);
    std::filesystem::remove_all(folder);
  }

  // Keys in more replace the zeros or join them: a fetch_latency_ms of 50 leaves the other two at
  // 0. They reach this section only; the seed stays 3.
  static nlohmann::json Quick(nlohmann::json more = nlohmann::json::object()) {
    nlohmann::json section = {
        {"fetch_latency_ms", 0}, {"defaults_latency_ms", 0}, {"activate_latency_ms", 0}};
    section.update(more);
    return {{"seed", 3}, {"firebase_remote_config", section}};
  }

  void WriteValues(const std::string& text, const char* name = "remote_config.json") {
    std::ofstream(folder / name, std::ios::binary) << text;
  }

  sdk::FirebaseRemoteConfig& Make(nlohmann::json settings = Quick()) {
    // The old object must be gone before the new one opens the same folder; the assignment alone
    // would build the new one first. A reference from an earlier Make ends here.
    config.reset();
    config = std::make_unique<sdk::FirebaseRemoteConfig>(sdk::SdkSettings(std::move(settings)), log,
                                                         folder);
    return *config;
  }
  sdk::FirebaseRemoteConfig& Make(nlohmann::json settings,
                                  std::unique_ptr<sdk::IRemoteConfigSource> source) {
    config.reset();
    config = std::make_unique<sdk::FirebaseRemoteConfig>(sdk::SdkSettings(std::move(settings)), log,
                                                         folder, std::move(source));
    return *config;
  }

  // Fetches and waits for the answer; the thread the answer came on is kept.
  sdk::ConfigInfo Fetch(uint64_t expiry = 0) {
    std::atomic<bool> done{false};
    config->FetchAsync(expiry, [&] {
      // Stored before done is set, so whoever has seen done as true may read it.
      answerThread = std::this_thread::get_id();
      done = true;
    });
    EXPECT_TRUE(config->Dispatcher().WaitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(done);
    return config->GetInfo();
  }
  bool Activate() {
    // -1 means no answer yet, which keeps a callback that never ran apart from one that answered
    // false.
    std::atomic<int> result{-1};
    config->ActivateAsync([&](bool activated) { result = activated ? 1 : 0; });
    EXPECT_TRUE(config->Dispatcher().WaitIdle(std::chrono::seconds(10)));
    EXPECT_NE(result, -1);
    return result == 1;
  }
  void SetDefaults(std::map<std::string, sdk::RemoteDefault> defaults) {
    std::atomic<bool> done{false};
    config->SetDefaultsAsync(std::move(defaults), [&] { done = true; });
    EXPECT_TRUE(config->Dispatcher().WaitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(done);
  }

  std::filesystem::path folder;
  std::shared_ptr<engine::FakeClock> clock;
  sdk::SdkLog log;
  std::unique_ptr<sdk::FirebaseRemoteConfig> config;
  std::thread::id answerThread;
};

}  // namespace sdk_test
