#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/advertising/AdvertisingId.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using sdk::AdvertisingId;

struct Answered {
  std::string Id;
  bool Tracking = false;
  std::string Error;
  bool OnWorker = false;
};

// Requests once and keeps the answer (when one came).
struct Request {
  explicit Request(AdvertisingId& service) {
    const auto caller = std::this_thread::get_id();
    EXPECT_TRUE(service.RequestAdvertisingIdentifierAsync(
        [this, caller](const std::string& id, bool tracking, const std::string& error) {
          std::lock_guard lock(Mutex);
          Got = Answered{id, tracking, error, std::this_thread::get_id() != caller};
          ++Count;
        }));
  }
  std::optional<Answered> Answer() {
    std::lock_guard lock(Mutex);
    return Got;
  }
  std::mutex Mutex;
  std::optional<Answered> Got;
  int Count = 0;
};

struct AnswerRow {
  const char* name;
  json settings;
  bool answers;
  bool hasId;
  bool tracking;
  std::string error;
};

// The answer shapes the analytics manager tells apart: an id with tracking, an id with
// tracking off, an error without an id, and no answer at all; each on the worker, once.
TEST(AdvertisingIdTest, AnswersInEachShape) {
  const std::vector<AnswerRow> rows = {
      {"id", {{"answer_after_ms", 0}}, true, true, true, ""},
      {"limited", {{"answer", "limited"}, {"answer_after_ms", 0}}, true, true, false, ""},
      {"error",
       {{"answer", "error"}, {"answer_after_ms", 0}, {"error", "no play services"}},
       true,
       false,
       false,
       "no play services"},
      {"never", {{"answer", "never"}}, false, false, false, ""},
      {"unknown answer is id", {{"answer", "maybe"}, {"answer_after_ms", 0}}, true, true, true, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sdk::SdkLog log;
    AdvertisingId service(sdk::SdkSettings(json{{"advertising_id", row.settings}}), log);
    Request request(service);
    ASSERT_TRUE(service.Dispatcher().WaitIdle(5s));
    auto answer = request.Answer();
    ASSERT_EQ(answer.has_value(), row.answers);
    EXPECT_EQ(log.Recent(AdvertisingId::kSdkName, "request").size(), 1u);
    EXPECT_EQ(log.Recent(AdvertisingId::kSdkName, "answer").size(), row.answers ? 1u : 0u);
    if (!answer) continue;
    EXPECT_EQ(request.Count, 1);
    EXPECT_TRUE(answer->OnWorker);
    EXPECT_EQ(!answer->Id.empty(), row.hasId);
    EXPECT_EQ(answer->Tracking, row.tracking);
    EXPECT_EQ(answer->Error, row.error);
  }
}

// A late answer is not there until its delay has passed; destroying the stand-in drops it.
TEST(AdvertisingIdTest, ALateAnswerComesAfterItsDelayOrNotAtAll) {
  sdk::SdkLog log;
  {
    AdvertisingId service(sdk::SdkSettings(json{{"advertising_id", {{"answer_after_ms", 1000}}}}),
                          log);
    Request request(service);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(request.Answer().has_value());
    ASSERT_TRUE(service.Dispatcher().WaitIdle(5s));
    EXPECT_TRUE(request.Answer().has_value());
  }
  std::optional<Request> dropped;
  {
    AdvertisingId service(sdk::SdkSettings(json{{"advertising_id", {{"answer_after_ms", 60000}}}}),
                          log);
    dropped.emplace(service);
  }
  EXPECT_FALSE(dropped->Answer().has_value());
}

// The made-up id has the platform's form and is the same under the same seed; a configured
// id is answered as it is.
TEST(AdvertisingIdTest, TheIdFollowsTheSeedOrTheSettings) {
  auto idFor = [](json settings) {
    sdk::SdkLog log;
    AdvertisingId service{sdk::SdkSettings(std::move(settings)), log};
    Request request(service);
    EXPECT_TRUE(service.Dispatcher().WaitIdle(5s));
    auto answer = request.Answer();
    return answer ? answer->Id : std::string();
  };
  const json fast = {{"answer_after_ms", 0}};
  const std::string a = idFor({{"seed", 7}, {"advertising_id", fast}});
  EXPECT_TRUE(std::regex_match(
      a, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << a;
  EXPECT_EQ(idFor({{"seed", 7}, {"advertising_id", fast}}), a);
  EXPECT_NE(idFor({{"seed", 8}, {"advertising_id", fast}}), a);
  EXPECT_EQ(idFor({{"advertising_id", {{"answer_after_ms", 0}, {"id", "device-1"}}}}), "device-1");
}

}  // namespace
}  // namespace sdk_test
