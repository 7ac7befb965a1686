#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// The SDK stand-ins' JSON-lines log (sdk_log.jsonl) as a readable table: one row a line,
// with the time (UTC, to the millisecond), the back end (the stand-in: firebase_analytics,
// facebook, remote_config, local_notifications, ... and "velmoth" for the game's session),
// the event (the record, and the name it carries: "event game_start", "user_property
// Device") and its parameters as name=value pairs in their order (texts in quotes when they
// hold blanks or are empty). A line that is not a log record (not JSON, not an object, a
// field missing or of the wrong kind) is a row of its own saying so, with the start of the
// line; it never stops the table. Long cells are cut with "...". Pure functions.
class EventLogTable {
 public:
  static constexpr size_t kTimeWidth = 12;
  static constexpr size_t kBackEndWidth = 20;
  static constexpr size_t kEventWidth = 34;
  static constexpr size_t kParametersWidth = 120;

  static std::string Header();
  // `lineNumber` (from 1) names a bad line.
  static std::string Row(std::string_view line, size_t lineNumber);
};

// Follows a growing log file as `tail -F` would: each Poll returns the lines completed since
// the last one (a line still being written waits for its end). A file that was replaced or
// shrank (the log moved to .1 and started anew) is read again from its start; a missing
// file is no error, just no lines yet.
class LogFollower {
 public:
  explicit LogFollower(std::filesystem::path file);

  std::vector<std::string> Poll();

 private:
  std::filesystem::path _file;
  uint64_t _offset = 0;
  uint64_t _identity = 0;
  std::string _partial;
};

}  // namespace Game
