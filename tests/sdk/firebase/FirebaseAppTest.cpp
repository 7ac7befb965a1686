/*
 * Checks the dependency answer for each configured outcome, including none at all. Each row makes
 * one request, waits for the worker to go idle, then compares the status, the thread, the delay
 * and the log records.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "sdk/firebase/FirebaseApp.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;

TEST(FirebaseAppTest, AnswersAsConfiguredAfterTheDelayOnItsWorker) {
  struct Row {
    const char* name;
    const char* answer;
    // Empty means that no callback is expected; comparing it with the equally optional status
    // covers both cases at once.
    std::optional<sdk::DependencyStatus> expected;
  };
  const Row rows[] = {{"available", "available", sdk::DependencyStatus::Available},
                      {"unavailable", "unavailable", sdk::DependencyStatus::Unavailable},
                      {"never", "never", std::nullopt}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sdk::SdkLog log;
    sdk::FirebaseApp app(sdk::SdkSettings(nlohmann::json{
                             {"firebase_app", {{"answer", row.answer}, {"ready_after_ms", 50}}}}),
                         log);
    std::atomic<int> answers{0};
    std::optional<sdk::DependencyStatus> status;
    std::thread::id thread;
    // Taken before the request, so the measured time includes the whole configured delay. Only the
    // lower bound of 50 ms is checked, because a busy machine may answer later.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration took{};
    app.CheckAndFixDependenciesAsync([&](sdk::DependencyStatus s) {
      status = s;
      thread = std::this_thread::get_id();
      took = std::chrono::steady_clock::now() - start;
      ++answers;
    });
    ASSERT_TRUE(app.Dispatcher().WaitIdle(5s));
    EXPECT_EQ(status, row.expected);
    EXPECT_EQ(answers, row.expected ? 1 : 0);
    if (row.expected) {
      EXPECT_NE(thread, std::this_thread::get_id());
      EXPECT_GE(took, 50ms);
    }
    EXPECT_EQ(log.Recent("firebase_app", "check_dependencies").size(), 1u);
    EXPECT_EQ(log.Recent("firebase_app", "check_dependencies_answer").size(),
              row.expected ? 1u : 0u);
  }
}

}  // namespace
}  // namespace sdk_test
