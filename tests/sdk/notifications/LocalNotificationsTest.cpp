#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/notifications/INotificationDisplay.h"
#include "sdk/notifications/LocalNotifications.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using sdk::LocalNotifications;
using sdk::NotificationImportance;

// The notifications stand-in in a temporary data folder, with its log in memory.
class LocalNotificationsTest : public ::testing::Test {
 protected:
  LocalNotificationsTest() {
    static int counter = 0;
    // Process id and counter together give each test its own folder, so a stored file cannot leak
    // from one test into the next.
    folder = std::filesystem::temp_directory_path() /
             ("velmoth_notices_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~LocalNotificationsTest() override { std::filesystem::remove_all(folder); }

  std::unique_ptr<LocalNotifications> Make(json settings = json::object()) {
    return std::make_unique<LocalNotifications>(sdk::SdkSettings(std::move(settings)), log, folder);
  }
  void WriteFile(const std::string& text) {
    std::ofstream(folder / LocalNotifications::kFileName) << text;
  }
  static sdk::Notification Notice(std::string title, engine::TimePoint fire) {
    return {std::move(title), "text of " + title, "notify_icon_small", fire, true};
  }

  std::filesystem::path folder;
  sdk::SdkLog log;
  // A fixed moment, 20000 days after the epoch, from which the tests count their fire and delivery
  // times.
  const engine::TimePoint t0 = engine::TimePoint(24h * 20000);
};

// Notices wait for their fire time, are shown in fire-time order, and each step is a record
// of the SDK log.
TEST_F(LocalNotificationsTest, ScheduledNoticesAreShownAtTheirFireTime) {
  auto service = Make();
  service->CreateNotificationChannel(
      {"daily", "Daily", "Daily reminders", NotificationImportance::High});
  // The later notice is sent first on purpose: only sorting by fire time, not by order of sending,
  // can give the order expected below.
  const int32_t late = service->SendNotification(Notice("late", t0 + 2h), "daily");
  const int32_t early = service->SendNotification(Notice("early", t0 + 1h), "daily");
  ASSERT_GT(late, 0);
  ASSERT_GT(early, 0);
  EXPECT_NE(late, early);

  // 59 minutes is one short of the earlier fire time, so nothing is due and both notices stay
  // scheduled.
  EXPECT_TRUE(service->Deliver(t0 + 59min).empty());
  EXPECT_EQ(service->Scheduled().size(), 2u);
  // Three hours is past both fire times (1 h and 2 h), so a single call returns both and empties
  // the schedule.
  auto shown = service->Deliver(t0 + 3h);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Notice.Title, "early");
  EXPECT_EQ(shown[1].Notice.Title, "late");
  EXPECT_TRUE(service->Scheduled().empty());
  EXPECT_EQ(service->Displayed().size(), 2u);

  auto sends = log.Recent(LocalNotifications::kSdkName, "send");
  ASSERT_EQ(sends.size(), 2u);
  // Records come oldest first, and "late" was the first one sent.
  EXPECT_EQ(sends[0]["data"]["title"], "late");
  EXPECT_EQ(sends[0]["data"]["channel"], "daily");
  EXPECT_EQ(sends[0]["data"]["small_icon"], "notify_icon_small");
  EXPECT_EQ(log.Recent(LocalNotifications::kSdkName, "shown").size(), 2u);
  auto channels = log.Recent(LocalNotifications::kSdkName, "create_channel");
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0]["data"]["importance"], static_cast<int>(NotificationImportance::High));
}

// One refused send: the label for the failure trace and the channel id it is sent to.
struct RefusedRow {
  const char* name;
  std::string channel;
};

// What the platform drops: a notice on a channel never created, a channel without an id.
TEST_F(LocalNotificationsTest, WhatThePlatformDropsIsRefusedAndLogged) {
  auto service = Make();
  // The empty id is refused here, so the "empty channel" row below also sends to a channel that
  // does not exist.
  service->CreateNotificationChannel({"", "Nameless", "", NotificationImportance::High});
  EXPECT_TRUE(service->Channels().empty());
  EXPECT_EQ(log.Recent(LocalNotifications::kSdkName, "create_channel_refused").size(), 1u);
  for (const RefusedRow& row : {RefusedRow{"unknown channel", "daily"}, {"empty channel", ""}}) {
    SCOPED_TRACE(row.name);
    // 0 is the answer for a refused notice; ids of accepted ones are greater than 0.
    EXPECT_EQ(service->SendNotification(Notice("x", t0), row.channel), 0);
  }
  EXPECT_TRUE(service->Scheduled().empty());
  EXPECT_EQ(log.Recent(LocalNotifications::kSdkName, "send_refused").size(), 2u);
}

// A channel created again keeps its importance and takes the new name and description.
TEST_F(LocalNotificationsTest, ACreatedChannelIsUpdatedNotDoubled) {
  auto service = Make();
  service->CreateNotificationChannel({"daily", "Daily", "first", NotificationImportance::High});
  // Asks for Low to show that the importance of the first call, High, is not overwritten.
  service->CreateNotificationChannel({"daily", "Every day", "second", NotificationImportance::Low});
  auto channels = service->Channels();
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0].Name, "Every day");
  EXPECT_EQ(channels[0].Description, "second");
  EXPECT_EQ(channels[0].Importance, NotificationImportance::High);
}

// Shown and scheduled notices are two separate lists. Each cancel call empties its own and must
// leave the other as it was.
TEST_F(LocalNotificationsTest, CancellingClearsShownAndScheduledApart) {
  auto service = Make();
  service->CreateNotificationChannel({"daily", "Daily", "", NotificationImportance::High});
  (void)service->SendNotification(Notice("now", t0), "daily");
  (void)service->SendNotification(Notice("later", t0 + 1h), "daily");
  // A notice is due when its fire time equals the delivery time, so "now" is shown at exactly t0
  // while "later" keeps waiting.
  ASSERT_EQ(service->Deliver(t0).size(), 1u);
  service->CancelAllDisplayedNotifications();
  EXPECT_TRUE(service->Displayed().empty());
  EXPECT_EQ(service->Scheduled().size(), 1u);
  service->CancelAllScheduledNotifications();
  EXPECT_TRUE(service->Scheduled().empty());
  auto cancelled = log.Recent(LocalNotifications::kSdkName, "cancel_all_scheduled");
  ASSERT_EQ(cancelled.size(), 1u);
  // Only "later" is counted, since "now" left the schedule when it was delivered.
  EXPECT_EQ(cancelled[0]["data"]["count"], 1);
}

// Channels and scheduled notices outlive the run; ids go on counting.
TEST_F(LocalNotificationsTest, ScheduledNoticesAreKeptAcrossRuns) {
  int32_t firstId = 0;
  {
    auto service = Make();
    service->CreateNotificationChannel({"daily", "Daily", "d", NotificationImportance::High});
    firstId = service->SendNotification(Notice("tomorrow", t0 + 24h), "daily");
  }
  auto service = Make();
  ASSERT_EQ(service->Channels().size(), 1u);
  auto kept = service->Scheduled();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Id, firstId);
  EXPECT_EQ(kept[0].Notice.Title, "tomorrow");
  EXPECT_EQ(kept[0].Notice.FireTime, t0 + 24h);
  // The new id must lie above the stored one. Counting from 1 again could give two notices the
  // same id.
  EXPECT_GT(service->SendNotification(Notice("next", t0), "daily"), firstId);

  auto off = Make({{"local_notifications", {{"persist", false}}}});
  EXPECT_TRUE(off->Scheduled().empty());
}

// The notice is stored second, after the good one. With a why, one notice is kept and the warning
// must contain that text; with null, both are kept.
struct StoredRow {
  const char* name;
  json notice;      // one stored notice beside a good one
  const char* why;  // a fragment of the warning; null: kept
};

// A stored notice that does not parse, or whose values are out of range, is logged and left
// out; the good one beside it is kept and the run goes on.
TEST_F(LocalNotificationsTest, StoredNoticesThatDoNotParseAreLoggedAndLeftOut) {
  const json good = {
      {"id", 1},           {"channel", "daily"},   {"title", "good"},       {"text", "t"},
      {"small_icon", "i"}, {"fire_time_ms", 1000}, {"show_timestamp", true}};
  // Sets id 2 before the tested key, so a row about another key does not clash with the good
  // notice's id 1, while a row about the id itself overrides the 2. For example, with("id", 1)
  // repeats id 1, and with("fire_time_ms", -5) keeps id 2.
  auto with = [&](const char* key, json value) {
    json n = good;
    n["id"] = 2;
    n[key] = std::move(value);
    return n;
  };
  // Covers wrong types as well as values of the right type that do not fit: 18446744073709551615
  // is the highest unsigned 64-bit number and too large for a signed one, and 1 shifted left by 40
  // is too large for a 32-bit id.
  const std::vector<StoredRow> rows = {
      {"a fire time that is text", with("fire_time_ms", "tomorrow"), "does not parse"},
      {"a fire time with a fraction", with("fire_time_ms", 1.5), "does not parse"},
      {"a fire time before 1970", with("fire_time_ms", -5), "beyond the calendar"},
      {"a fire time past the clock", with("fire_time_ms", json(uint64_t{18446744073709551615u})),
       "beyond the calendar"},
      {"an id beyond an int", with("id", int64_t{1} << 40), "out of range"},
      {"an id of zero", with("id", 0), "out of range"},
      {"a repeated id", with("id", 1), "repeats id 1"},
      {"no title",
       [&] {
         // Built in a lambda because this row takes a key away, which the helper above cannot do.
         json n = with("id", 2);
         n.erase("title");
         return n;
       }(),
       "does not parse"},
      {"not an object", json::array({1, 2}), "does not parse"},
      {"a good second notice", with("title", "second"), nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    json channel = {{"id", "daily"}, {"name", "Daily"}, {"description", ""}, {"importance", 4}};
    WriteFile(
        json{{"next_id", 3}, {"channels", {channel}}, {"scheduled", {good, row.notice}}}.dump());
    engine::LogCapture capture;
    auto service = Make();
    auto kept = service->Scheduled();
    ASSERT_EQ(kept.size(), row.why ? 1u : 2u);
    EXPECT_EQ(kept[0].Notice.Title, "good");
    if (row.why) {
      EXPECT_TRUE(capture.Contains(row.why));
    }
    // The stored next id, 3, is used in every row, also when the second notice was left out.
    // Counting from the notices kept would give 2 in those rows, as only id 1 is left.
    EXPECT_EQ(service->SendNotification(Notice("new", t0), "daily"), 3);
  }
}

// A null nextId means the key is not written to the file at all.
struct NextIdRow {
  const char* name;
  json nextId;
  int32_t expected;
};

// A stored next id that is no id, or one a kept notice holds, gives way to one past the
// highest kept id.
TEST_F(LocalNotificationsTest, ABadStoredNextIdCountsOnFromTheNoticesKept) {
  // The one kept notice has id 7, so each unusable value falls back to 7 + 1 = 8. That includes 7
  // itself, which would repeat the kept id, and 1 shifted left by 33, which does not fit 32 bits.
  // 20 is free and above 7, so it is taken as it is.
  const std::vector<NextIdRow> rows = {
      {"text", "seven", 8},       {"negative", -4, 8},    {"beyond an int", int64_t{1} << 33, 8},
      {"held by a notice", 7, 8}, {"missing", json(), 8}, {"good", 20, 20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    json root = {{"channels",
                  {{{"id", "daily"}, {"name", "Daily"}, {"description", ""}, {"importance", 4}}}},
                 {"scheduled",
                  {{{"id", 7},
                    {"channel", "daily"},
                    {"title", "kept"},
                    {"text", ""},
                    {"small_icon", ""},
                    {"fire_time_ms", 0},
                    {"show_timestamp", false}}}}};
    if (!row.nextId.is_null()) root["next_id"] = row.nextId;
    WriteFile(root.dump());
    auto service = Make();
    EXPECT_EQ(service->SendNotification(Notice("new", t0), "daily"), row.expected);
  }
}

TEST_F(LocalNotificationsTest, ADamagedFileIsMovedAsideAndTheRunStartsEmpty) {
  for (const char* text : {"{ not json", "[1, 2]", "\"text\""}) {
    SCOPED_TRACE(text);
    WriteFile(text);
    // Capturing starts before Make, since the file is moved and the warning logged during
    // construction.
    engine::LogCapture capture;
    auto service = Make();
    EXPECT_TRUE(service->Scheduled().empty());
    EXPECT_TRUE(service->Channels().empty());
    EXPECT_TRUE(capture.Contains(".damaged"));
    EXPECT_TRUE(std::filesystem::exists(folder /
                                        (std::string(LocalNotifications::kFileName) + ".damaged")));
  }
}

}  // namespace
}  // namespace sdk_test

namespace sdk_test {
namespace {

// A display that keeps the titles it was shown and, while showing, asks the stand-in for
// what it holds (a toast that lists what else is shown), as a display may.
class RecordingDisplay : public sdk::INotificationDisplay {
 public:
  explicit RecordingDisplay(LocalNotifications*& service) : _service(service) {}
  void Show(const sdk::PostedNotification& notice) override {
    titles.push_back(notice.Notice.Title);
    shownWhenCalled.push_back(_service->Displayed().size());
  }
  std::vector<std::string> titles;
  // How many notices were listed as shown at the moment of each Show call, in the same order as
  // titles.
  std::vector<size_t> shownWhenCalled;

 private:
  LocalNotifications*& _service;
};

TEST_F(LocalNotificationsTest, DueNoticesGoToTheDisplayInFireTimeOrderOnceEach) {
  auto service = Make();
  LocalNotifications* raw = service.get();
  RecordingDisplay display(raw);
  service->CreateNotificationChannel({"daily", "Daily", "", NotificationImportance::High});
  (void)service->SendNotification(Notice("second", t0 + 2min), "daily");
  (void)service->SendNotification(Notice("first", t0 + 1min), "daily");
  (void)service->SendNotification(Notice("tomorrow", t0 + 24h), "daily");
  (void)service->Deliver(t0 + 5min);  // before a display is set: listed, not drawn
  // "first" and "second" were due at 5 minutes, but there was no display yet; they only count as
  // displayed.
  EXPECT_TRUE(display.titles.empty());

  (void)service->SendNotification(Notice("b", t0 + 7min), "daily");
  (void)service->SendNotification(Notice("a", t0 + 6min), "daily");
  // Setting a display does not replay the two notices delivered earlier. It gets "a" and "b", sent
  // in reverse order, once they fall due.
  service->SetDisplay(&display);
  (void)service->Deliver(t0 + 10min);
  (void)service->Deliver(t0 + 11min);  // nothing new falls due
  // Each title appears once although Deliver ran twice. The sizes below are 4 for both calls, two
  // earlier notices plus "a" and "b", because the whole batch is listed before the first one is
  // drawn.
  EXPECT_EQ(display.titles, (std::vector<std::string>{"a", "b"}));
  // The display may read the stand-in back: both are listed as shown by then.
  EXPECT_EQ(display.shownWhenCalled, (std::vector<size_t>{4, 4}));

  service->SetDisplay(nullptr);
  (void)service->Deliver(t0 + 25h);
  EXPECT_EQ(display.titles.size(), 2u) << "an unset display is shown nothing";
  // "first", "second", "a", "b" and "tomorrow": every notice sent counts as displayed, drawn or
  // not.
  EXPECT_EQ(service->Displayed().size(), 5u);
}

}  // namespace
}  // namespace sdk_test
