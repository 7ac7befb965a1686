/*
 * Checks row by row that the client turns its configured answer into the right id, tracking flag
 * and error, and that it calls back from its own worker thread. Each row builds a fresh log and
 * client, makes one request, and waits for the dispatcher to go idle before reading what the
 * callback stored.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "sdk/analytics/AdvertisingIdClient.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;

TEST(AdvertisingIdClientTest, AnswersAsConfiguredOnItsWorker) {
  struct Row {
    const char* name;
    const char* answer;
    int answers;
    std::string id;
    bool tracking;
    bool error;
  };
  const Row rows[] = {{"tracking", "tracking", 1, "abc", true, false},
                      {"limited", "limited", 1, "abc", false, false},
                      {"no id", "no_id", 1, "", false, false},
                      {"error", "error", 1, "", false, true},
                      {"never", "never", 0, "", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sdk::SdkLog log;
    sdk::AdvertisingIdClient client(
        sdk::SdkSettings(nlohmann::json{
            {"advertising_id", {{"answer", row.answer}, {"id", "abc"}, {"after_ms", 20}}}}),
        log);
    // The callback writes these locals without a lock, so they may be read only after WaitIdle has
    // returned. In the "never" row they keep their starting values.
    std::atomic<int> answers{0};
    std::string id = "unset";
    bool tracking = false;
    std::string error;
    std::thread::id thread;
    client.RequestAdvertisingIdentifierAsync(
        [&](const std::string& i, bool t, const std::string& e) {
          id = i;
          tracking = t;
          error = e;
          thread = std::this_thread::get_id();
          ++answers;
        });
    ASSERT_TRUE(client.Dispatcher().WaitIdle(5s));
    EXPECT_EQ(answers, row.answers);
    EXPECT_EQ(log.Recent("advertising_id", "request").size(), 1u);
    if (!row.answers) continue;
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(id, row.id);
    EXPECT_EQ(tracking, row.tracking);
    // Only the presence of an error text is compared, not its wording; the "no id" row expects
    // both texts empty.
    EXPECT_EQ(!error.empty(), row.error);
  }
}

}  // namespace
}  // namespace sdk_test
