/*
 * Checks how SDK log lines become table rows, how the service commands behave on a log folder, and
 * how a growing log is followed. The table tests pass single lines to EventLogTable::Row and cut
 * the result back into cells at the table's own column widths, so a changed width needs no change
 * here. The command tests give RunServiceCommand a temporary folder of their own and judge it by
 * exit code and captured output. Within such a test the calls build on what earlier ones left in
 * the folder, so their order matters.
 */
#include "app/EventsCommand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/EventLogTable.h"

namespace app_test {
namespace {

using Game::EventLogTable;
using Game::LogFollower;

// The cells of a row, split at the column widths.
struct Cells {
  // The first three are compared without their padding; Parameters runs to the end of the row and
  // keeps any trailing blanks.
  std::string Time, BackEnd, Event, Parameters;
};
// A cell of nothing but blanks becomes empty, which is how an empty column is recognised.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
Cells Split(const std::string& row) {
  // Each + 1 steps over the single blank between two columns.
  const size_t backEnd = EventLogTable::kTimeWidth + 1;
  const size_t event = backEnd + EventLogTable::kBackEndWidth + 1;
  const size_t parameters = event + EventLogTable::kEventWidth + 1;
  // A row that ends before the parameters column can't be cut, and substr could throw on it. It
  // comes back whole as Time, so the comparison fails and shows the text. A row without parameters
  // must therefore still be padded up to that column.
  if (row.size() < parameters) return {row, "", "", ""};
  return {Trimmed(row.substr(0, backEnd - 1)),
          Trimmed(row.substr(backEnd, EventLogTable::kBackEndWidth)),
          Trimmed(row.substr(event, EventLogTable::kEventWidth)), row.substr(parameters)};
}

TEST(EventLogTableTest, EachRecordIsOneRowOfTimeBackEndEventAndParameters) {
  struct Row {
    const char* name;
    std::string line;
    Cells cells;
  };
  // The Facebook line gives "where" before "empty", yet the expected cell has them the other way
  // round, with "refused" from the outer object last. Values are quoted only when they are empty
  // or contain a blank, so home stays bare.
  const Row rows[] = {
      {"a Firebase event with typed parameters",
       R"({"time":"2026-12-25T08:45:03.120Z","seq":4,"sdk":"firebase_analytics","record":"event","data":{"name":"game_start","parameters":[{"name":"level","type":"int","value":2},{"name":"source","type":"string","value":"home"}]}})",
       {"08:45:03.120", "firebase_analytics", "event game_start", "level=2 source=home"}},
      {"a user property",
       R"({"time":"2026-12-25T08:45:03.121Z","seq":5,"sdk":"firebase_analytics","record":"user_property","data":{"name":"Device","value":"Phone_411_891"}})",
       {"08:45:03.121", "firebase_analytics", "user_property Device", "value=Phone_411_891"}},
      {"a Facebook app event, texts with blanks quoted",
       R"({"time":"2026-12-25T08:45:04.000Z","seq":6,"sdk":"facebook","record":"app_event","data":{"name":"fb_level","parameters":{"where":"the shop","empty":""},"refused":false}})",
       {"08:45:04.000", "facebook", "app_event fb_level",
        R"(empty="" where="the shop" refused=false)"}},
      {"a record without data",
       R"({"time":"2026-12-25T08:45:05.000Z","seq":7,"sdk":"velmoth","record":"session_end"})",
       {"08:45:05.000", "velmoth", "session_end", ""}},
      {"a time that is not ISO is shown as it is",
       R"({"time":"yesterday","sdk":"velmoth","record":"session_start","data":{}})",
       {"yesterday", "velmoth", "session_start", ""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Cells cells = Split(EventLogTable::Row(row.line, 1));
    EXPECT_EQ(cells.Time, row.cells.Time);
    EXPECT_EQ(cells.BackEnd, row.cells.BackEnd);
    EXPECT_EQ(cells.Event, row.cells.Event);
    EXPECT_EQ(cells.Parameters, row.cells.Parameters);
  }
}

TEST(EventLogTableTest, ALineThatIsNoRecordIsARowSayingSo) {
  struct Row {
    const char* name;
    std::string line;
    const char* why;
  };
  const Row rows[] = {
      {"cut off mid-line", R"({"time":"2026-12-25T08:45:03.120Z","sdk":"fireb)", "not JSON"},
      {"plain text", "hello", "not JSON"},
      {"an array", "[1,2]", "not an object"},
      {"no back end", R"({"time":"t","record":"event"})", "no text \"sdk\""},
      {"a record that is a number", R"({"time":"t","sdk":"x","record":5})", "no text \"record\""},
      {"bytes that are not UTF-8", "\xff\xfe{", "not JSON"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The number passed in must reappear in the row; 17 can't be mistaken for a default or a first
    // line.
    const std::string text = EventLogTable::Row(row.line, 17);
    const Cells cells = Split(text);
    EXPECT_EQ(cells.BackEnd, "(bad line)");
    EXPECT_EQ(cells.Event, std::string("line 17: ") + row.why);
  }
}

TEST(EventLogTableTest, LongCellsAreCutWithoutSplittingACharacter) {
  // The name alone fills the column, so "app_event " in front makes the cell ten characters too
  // long and forces a cut.
  std::string name(EventLogTable::kEventWidth, 'e');
  std::string value;
  for (size_t i = 0; i < EventLogTable::kParametersWidth; ++i) value += "\xc3\xa9";  // é
  const std::string line =
      R"({"time":"2026-12-25T08:45:03.120Z","sdk":"facebook","record":"app_event","data":{"name":")" +
      name + R"(","parameters":{"text":")" + value + R"("}}})";
  const Cells cells = Split(EventLogTable::Row(line, 1));
  EXPECT_EQ(cells.Event.size(), EventLogTable::kEventWidth);
  EXPECT_EQ(cells.Event.substr(cells.Event.size() - 3), "...");
  // The cut may leave the cell shorter than the column. Were the width 41, "text=" and the dots
  // would leave 33 bytes, room for 16 two-byte characters, and the cell would end at 40.
  ASSERT_LE(cells.Parameters.size(), EventLogTable::kParametersWidth);
  EXPECT_EQ(cells.Parameters.substr(cells.Parameters.size() - 3), "...");
  // What stands before the dots is whole characters: "text=" and pairs of bytes.
  EXPECT_EQ((cells.Parameters.size() - 3 - 5) % 2, 0u);
}

class ServiceCommandTest : public ::testing::Test {
 protected:
  ServiceCommandTest() {
    static int counter = 0;
    // The process id keeps parallel test runs apart and the counter separates fixtures within one
    // process. Removing the folder first clears what an ended process with the same id may have
    // left.
    folder = std::filesystem::temp_directory_path() /
             ("velmoth_events_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~ServiceCommandTest() override { std::filesystem::remove_all(folder); }

  int Run(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr,
          int followPolls = 0) {
    // Both captures are ended before returning, even when the caller wants neither text, because
    // gtest allows one capture per stream at a time. The out and err strings are replaced on each
    // call, not appended to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = Game::RunServiceCommand("velmoth", args, folder, followPolls);
    const std::string o = testing::internal::GetCapturedStdout();
    const std::string e = testing::internal::GetCapturedStderr();
    if (out) *out = o;
    if (err) *err = e;
    return code;
  }
  void Append(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next command or poll reads it.
    std::ofstream(folder / "sdk_log.jsonl", std::ios::app) << text;
  }

  std::filesystem::path folder;
};

TEST_F(ServiceCommandTest, EventsPrintsTheOlderFileFirstAndGoesPastABadLine) {
  std::string out, err;
  // With the folder still empty there is nothing to show, which is exit code 1, distinct from the
  // 2 of a bad command line.
  EXPECT_EQ(Run({"events"}, &out, &err), 1);
  EXPECT_NE(err.find("no log"), std::string::npos) << err;

  std::ofstream(folder / "sdk_log.jsonl.1")
      << R"({"time":"2026-12-25T08:00:00.000Z","sdk":"velmoth","record":"session_start","data":{}})"
      << "\n";
  Append(
      R"({"time":"2026-12-25T09:00:00.000Z","sdk":"firebase_analytics","record":"event","data":{"name":"game_end","parameters":[]}})"
      "\n{broken\n"
      R"({"time":"2026-12-25T09:00:01.000Z","sdk":"velmoth","record":"session_end"})"
      "\n");
  ASSERT_EQ(Run({"events"}, &out), 0);
  const std::vector<std::string> expected = {"TIME (UTC)", "08:00:00.000", "09:00:00.000", "-",
                                             "09:00:01.000"};
  std::vector<std::string> starts;
  // Takes the time column of each finished line. The min stops a line shorter than the column from
  // reading into the next one.
  for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    starts.push_back(Trimmed(out.substr(at, std::min(end - at, EventLogTable::kTimeWidth))));
  EXPECT_EQ(starts, expected) << out;
  // Lines are numbered per file: the broken one is second in the newer file, though third counting
  // both.
  EXPECT_NE(out.find("line 2: not JSON"), std::string::npos) << out;
}

TEST_F(ServiceCommandTest, ABadCommandLineIsExitCodeTwo) {
  // The delay must be a non-negative number within range: a word, -5 and an eleven-digit value are
  // each refused.
  const std::vector<std::vector<std::string>> rows = {
      {"events", "--bogus"},
      {"notices", "send"},
      {"notices", "send", "soon", "Title"},
      {"notices", "send", "-5", "Title"},
      {"notices", "send", "99999999999", "Title"},
      {"notices", "later"},
  };
  for (const auto& args : rows) {
    SCOPED_TRACE(args.back());
    std::string err;
    EXPECT_EQ(Run(args, nullptr, &err), 2);
    EXPECT_NE(err.find("usage:"), std::string::npos) << err;
  }
}

TEST_F(ServiceCommandTest, NoticesAreScheduledListedAndClearedThroughTheStandIn) {
  std::string out;
  ASSERT_EQ(Run({"notices", "send", "30", "Free coins", "Your reward is ready"}, &out), 0);
  EXPECT_NE(out.find("scheduled in "), std::string::npos) << out;
  ASSERT_EQ(Run({"notices"}, &out), 0);
  EXPECT_NE(out.find("velmoth (Velmoth)"), std::string::npos) << out;
  EXPECT_NE(out.find("Free coins"), std::string::npos) << out;
  ASSERT_EQ(Run({"notices", "clear"}, &out), 0);
  // The delay of 30 keeps the notice pending through these calls, so clearing finds it scheduled
  // and not yet shown.
  EXPECT_NE(out.find("0 shown and 1 scheduled"), std::string::npos) << out;
  ASSERT_EQ(Run({"events"}, &out), 0);
  for (const char* record : {"create_channel", "send ", "cancel_all_scheduled"})
    EXPECT_NE(out.find(record), std::string::npos) << record << "\n" << out;
}

TEST_F(ServiceCommandTest, FollowPrintsLinesAsTheyAreCompleted) {
  LogFollower follower(folder / "sdk_log.jsonl");
  EXPECT_TRUE(follower.Poll().empty()) << "no file yet";
  Append("one\ntw");
  // Only "one" has its line end; "tw" is held back until "o" and a newline complete it as "two".
  EXPECT_EQ(follower.Poll(), std::vector<std::string>{"one"});
  EXPECT_TRUE(follower.Poll().empty()) << "the half line waits";
  Append("o\nthree\n");
  EXPECT_EQ(follower.Poll(), (std::vector<std::string>{"two", "three"}));
  // The log moves to .1 and starts anew: the new file is read from its start.
  std::filesystem::rename(folder / "sdk_log.jsonl", folder / "sdk_log.jsonl.1");
  // The new file has 5 bytes where 14 were already read from the old one, so a kept read position
  // would lie past its end and miss "four".
  Append("four\n");
  EXPECT_EQ(follower.Poll(), std::vector<std::string>{"four"});

  std::string out;
  // The last argument limits following to one poll, so that the call returns.
  ASSERT_EQ(Run({"events", "--follow"}, &out, nullptr, 1), 0);
  EXPECT_NE(out.find("line 1: not JSON"), std::string::npos) << out;
}

}  // namespace
}  // namespace app_test
