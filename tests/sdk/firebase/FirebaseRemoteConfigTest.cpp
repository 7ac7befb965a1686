#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/sdk/firebase/RemoteConfigFixture.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using sdk::FetchFailureReason;
using sdk::LastFetchStatus;
using sdk::ValueSource;

using FirebaseRemoteConfigTest = RemoteConfigFixture;

// Reduces the log to its record names, so that a whole sequence of calls can be compared as one
// list.
std::vector<std::string> RecordNames(const sdk::SdkLog& log) {
  std::vector<std::string> names;
  for (const auto& r : log.Recent()) names.push_back(r.at("record").get<std::string>());
  return names;
}

TEST_F(FirebaseRemoteConfigTest, FetchedValuesAreReadOnlyOnceActivated) {
  WriteValues(R"({"use_adaptive_banner": false, "padding_banner_x_value": 12,
                  "banner_ad_id": "remote-banner", "ratio": 0.75, "gone": null})");
  Make();
  SetDefaults({{"use_adaptive_banner", true},
               {"banner_ad_id", std::string("default-banner")},
               {"gone", int64_t{4}}});
  EXPECT_EQ(config->GetValue("banner_ad_id").Source, ValueSource::Default);

  sdk::ConfigInfo info = Fetch(3600);
  EXPECT_NE(answerThread, std::this_thread::get_id());
  EXPECT_EQ(info.Status, LastFetchStatus::Success);
  // The time is in milliseconds since the epoch and is taken from the test's clock, which is why
  // exact equality can be asked for.
  EXPECT_EQ(info.FetchTime,
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      clock->UtcNow().time_since_epoch())
                                      .count()));
  // Fetched but not activated: the default is still what a reader gets.
  EXPECT_EQ(config->GetString("banner_ad_id"), "default-banner");

  EXPECT_TRUE(Activate());
  EXPECT_FALSE(Activate());  // nothing new since
  EXPECT_EQ(config->GetString("banner_ad_id"), "remote-banner");
  EXPECT_FALSE(config->GetBoolean("use_adaptive_banner"));
  EXPECT_EQ(config->GetLong("padding_banner_x_value"), 12);
  EXPECT_DOUBLE_EQ(config->GetDouble("ratio"), 0.75);
  // A null in the answer is no remote value: the default stays.
  EXPECT_EQ(config->GetValue("gone").Source, ValueSource::Default);
  EXPECT_EQ(config->GetValue("missing").Source, ValueSource::Static);
  EXPECT_EQ(config->GetString("missing"), "");

  // Every call and answer is on record, in order.
  const std::vector<std::string> names = RecordNames(log);
  // Has to stop the test on failure, because names.begin() + 12 below would run past the end of a
  // shorter list. The twelve end with the second Activate; the reads after it are not compared.
  ASSERT_GE(names.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 12),
            std::vector<std::string>({"created", "set_defaults", "set_defaults_answer", "get_value",
                                      "fetch", "fetch_answer", "get_info", "get_value", "activate",
                                      "activate_answer", "activate", "activate_answer"}));
}

TEST_F(FirebaseRemoteConfigTest, AFetchWithinTheCacheExpiryIsAnsweredFromTheCache) {
  auto source = std::make_unique<CountingSource>(R"({"a": "1"})");
  // Taken before the source is moved into the config, since the local pointer is empty after that.
  auto reads = source->Reads;
  Make(Quick(), std::move(source));
  ASSERT_EQ(Fetch(3600).Status, LastFetchStatus::Success);
  clock->Advance(3599s);
  ASSERT_EQ(Fetch(3600).Status, LastFetchStatus::Success);
  // At 3599 seconds the answer is younger than the expiry of 3600, so the source is not read
  // again. One second later its age equals the expiry and the count goes to 2, so the limit itself
  // already counts as expired.
  EXPECT_EQ(*reads, 1);
  EXPECT_TRUE(log.Recent("remote_config", "fetch").back().at("data").at("from_cache").get<bool>());
  clock->Advance(1s);
  ASSERT_EQ(Fetch(3600).Status, LastFetchStatus::Success);
  EXPECT_EQ(*reads, 2);
}

TEST_F(FirebaseRemoteConfigTest, TooManyFetchesInTheWindowAreThrottled) {
  Make(Quick({{"throttle_max_fetches", 2}, {"throttle_window_s", 3600}}),
       std::make_unique<CountingSource>(R"({"a": "1"})"));
  const auto first = clock->UtcNow();
  // An expiry of 0 keeps the cache from answering, so that each call counts towards the limit of
  // two.
  ASSERT_EQ(Fetch(0).Status, LastFetchStatus::Success);
  clock->Advance(10s);
  ASSERT_EQ(Fetch(0).Status, LastFetchStatus::Success);
  clock->Advance(10s);
  sdk::ConfigInfo throttled = Fetch(0);
  EXPECT_EQ(throttled.Status, LastFetchStatus::Failure);
  EXPECT_EQ(throttled.FailureReason, FetchFailureReason::Throttled);
  // The fetches at 0 and 10 seconds fill the window, and the one at 20 seconds is refused. The end
  // time is counted from the oldest fetch, so it is first + 3600 s and not 3600 s after the
  // refusal.
  EXPECT_EQ(throttled.ThrottledEndTime,
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      (first + 3600s).time_since_epoch())
                                      .count()));
  // 20 seconds have passed already, so this lands exactly on the announced end time, where a fetch
  // must work again.
  clock->Advance(3600s - 20s);
  EXPECT_EQ(Fetch(0).Status, LastFetchStatus::Success);
}

TEST_F(FirebaseRemoteConfigTest, ScriptedOutcomesComeFirstInOrder) {
  WriteValues(R"({"a": "1"})");
  Make(Quick({{"script", {"error", "pending", "throttled", "bogus", "success"}}}));
  struct Expect {
    LastFetchStatus status;
    FetchFailureReason reason;
  };
  // One row for each script entry, in order. The unknown word "bogus" comes out as a success, and
  // the reason is Invalid wherever the fetch did not fail.
  const Expect expected[] = {{LastFetchStatus::Failure, FetchFailureReason::Error},
                             {LastFetchStatus::Pending, FetchFailureReason::Invalid},
                             {LastFetchStatus::Failure, FetchFailureReason::Throttled},
                             {LastFetchStatus::Success, FetchFailureReason::Invalid},
                             {LastFetchStatus::Success, FetchFailureReason::Invalid}};
  for (const Expect& e : expected) {
    sdk::ConfigInfo info = Fetch(0);
    EXPECT_EQ(info.Status, e.status);
    EXPECT_EQ(info.FailureReason, e.reason);
  }
}

TEST_F(FirebaseRemoteConfigTest, AnAnswerThatIsNotAJsonObjectFailsTheFetch) {
  // Two of these do not parse, the cut-off object and the empty text. The other two are valid JSON
  // but not objects, and must fail in the same way.
  const char* answers[] = {"{\"a\": ", "[1, 2]", "", "\"text\""};
  for (const char* answer : answers) {
    SCOPED_TRACE(answer);
    WriteValues(answer);
    Make();
    engine::LogCapture capture;
    sdk::ConfigInfo info = Fetch(0);
    EXPECT_EQ(info.Status, LastFetchStatus::Failure);
    EXPECT_EQ(info.FailureReason, FetchFailureReason::Error);
    EXPECT_TRUE(capture.Contains("remote_config: fetch failed"));
    EXPECT_TRUE(log.Recent("remote_config", "fetch_answer").back().at("data").contains("error"));
  }
  // No file at all fails the same way.
  std::filesystem::remove(folder / "remote_config.json");
  Make();
  EXPECT_EQ(Fetch(0).FailureReason, FetchFailureReason::Error);
}

TEST_F(FirebaseRemoteConfigTest, RemoteValuesThatDoNotFitAreLoggedAndTheDefaultIsRead) {
  // The values sit under "entries" here, while other tests put them at the top level; both forms
  // must be read. "huge" is about 1e20, beyond the int64_t maximum of about 9.2e18, and 1e999 is
  // beyond the range of a double.
  WriteValues(R"({"entries": {"count": "abc", "huge": "99999999999999999999", "flag": "maybe",
                  "ratio": "1e999", "lonely": "x", "yes": "YES", "neg": " -12 "}})");
  Make();
  SetDefaults({{"count", int64_t{3}}, {"huge", int64_t{7}}, {"flag", true}, {"ratio", 0.5}});
  Fetch(0);
  ASSERT_TRUE(Activate());
  struct Row {
    const char* name;
    std::function<std::string()> read;
    std::string expected;
    bool warned;
  };
  // Conversion happens on reading, so a bad value is noticed there and not at the fetch. "lonely"
  // has no default, so its read ends at 0, still with a warning.
  const Row rows[] = {
      {"not a number", [&] { return std::to_string(config->GetLong("count")); }, "3", true},
      {"out of range", [&] { return std::to_string(config->GetLong("huge")); }, "7", true},
      {"not a boolean", [&] { return std::to_string(config->GetBoolean("flag")); }, "1", true},
      {"not finite", [&] { return std::to_string(config->GetDouble("ratio")); },
       std::to_string(0.5), true},
      {"no default to fall back on", [&] { return std::to_string(config->GetLong("lonely")); }, "0",
       true},
      {"yes is true", [&] { return std::to_string(config->GetBoolean("yes")); }, "1", false},
      {"blanks around a number", [&] { return std::to_string(config->GetLong("neg")); }, "-12",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::LogCapture capture;
    EXPECT_EQ(row.read(), row.expected);
    // "is not" is the part of the message that the different conversion warnings share; changing
    // that wording breaks these rows.
    EXPECT_EQ(capture.Contains("is not"), row.warned);
  }
}

TEST_F(FirebaseRemoteConfigTest, ActivatedValuesLastIntoTheNextRun) {
  WriteValues(R"({"a": "remote"})");
  Make();
  Fetch(0);
  ASSERT_TRUE(Activate());
  Make();  // the next run
  EXPECT_EQ(config->GetValue("a").Source, ValueSource::Remote);
  EXPECT_EQ(config->GetString("a"), "remote");
  // The fetch time is stored with the values, so the new config knows it without having fetched.
  EXPECT_GT(config->GetInfo().FetchTime, 0u);

  // The file of activated values still lies in the folder from the steps above, so this also shows
  // that turning persistence off keeps it from being read.
  Make(Quick({{"persist", false}}));
  EXPECT_EQ(config->GetValue("a").Source, ValueSource::Static);
}

TEST_F(FirebaseRemoteConfigTest, ADamagedStoreOfActivatedValuesIsMovedAsideAndLogged) {
  // In order: cut off, not an object, a value that is a number instead of a text, and a negative
  // time. The last two parse well, so the content has to be checked too.
  const char* stores[] = {"{\"fetch_time\": 5, \"values\": ", "[]",
                          "{\"fetch_time\": 5, \"values\": {\"a\": 1}}",
                          "{\"fetch_time\": -5, \"values\": {}}"};
  for (const char* store : stores) {
    SCOPED_TRACE(store);
    WriteValues(store, sdk::FirebaseRemoteConfig::kActiveFileName);
    // Removes the file moved aside by the previous row; otherwise the check for it below would
    // pass without a new move.
    std::filesystem::remove(folder /
                            (std::string(sdk::FirebaseRemoteConfig::kActiveFileName) + ".damaged"));
    engine::LogCapture capture;
    Make();
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(config->GetValue("a").Source, ValueSource::Static);
    EXPECT_TRUE(std::filesystem::exists(
        folder / (std::string(sdk::FirebaseRemoteConfig::kActiveFileName) + ".damaged")));
  }
}

TEST_F(FirebaseRemoteConfigTest, AnHttpSourceWithoutATransportFailsEveryFetch) {
  engine::LogCapture capture;
  Make(Quick({{"source", "http"}, {"url", "http://127.0.0.1:1/values"}}));
  // The missing transport is reported while the config is being built, which is why the capture
  // has to exist before Make.
  EXPECT_TRUE(capture.Contains("no web transport"));
  sdk::ConfigInfo info = Fetch(0);
  EXPECT_EQ(info.Status, LastFetchStatus::Failure);
  EXPECT_EQ(info.FailureReason, FetchFailureReason::Error);
}

TEST_F(FirebaseRemoteConfigTest, DestroyingItDropsAnswersNotYetGiven) {
  std::atomic<bool> answered{false};
  // The answer is ten minutes away, so a destructor that waited for it would miss the limit of 2
  // seconds by far.
  Make(Quick({{"fetch_latency_ms", 600000}}), std::make_unique<CountingSource>("{}"));
  config->FetchAsync(0, [&] { answered = true; });
  const auto start = std::chrono::steady_clock::now();
  config.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(answered);
}

TEST_F(FirebaseRemoteConfigTest, OutcomesAreRepeatableUnderASeed) {
  auto outcomes = [&](uint32_t seed) {
    // A throttle limit of 0 has to mean no limit: if it allowed no fetches, no 'S' could appear
    // below. The outcomes are thus left to the failure rate and the seed.
    nlohmann::json settings = Quick({{"failure_rate", 0.5}, {"throttle_max_fetches", 0}});
    settings["seed"] = seed;
    Make(settings, std::make_unique<CountingSource>("{}"));
    std::string out;
    for (int i = 0; i < 24; ++i) out += Fetch(0).Status == LastFetchStatus::Success ? 'S' : 'F';
    return out;
  };
  const std::string first = outcomes(11);
  EXPECT_EQ(outcomes(11), first);
  // Both letters must occur, or a source that never varied would pass the comparison above.
  EXPECT_NE(first.find('S'), std::string::npos);
  EXPECT_NE(first.find('F'), std::string::npos);
  EXPECT_NE(outcomes(12), first);
}

}  // namespace
}  // namespace sdk_test
