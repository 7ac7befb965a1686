#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// Whether `word` (the first argument of `velmoth`) names one of the service commands below
// rather than an option of the game.
bool IsServiceCommand(std::string_view word);

// The service commands of `velmoth`, on the SDK stand-ins' files in the player's data folder
// (beside the preferences file), which the game writes while it runs:
//
//   velmoth events [--follow] [--file FILE]
//       the log (sdk_log.jsonl, after the older sdk_log.jsonl.1) as a table, see
//       EventLogTable; --follow goes on printing lines as they are written (Ctrl+C ends it).
//   velmoth notices
//       the notification channels, the scheduled and the shown notices.
//   velmoth notices send SECONDS TITLE [TEXT]
//       schedules a notice SECONDS from now on the channel "velmoth" (made when missing);
//       the game shows it as a toast when it falls due while it runs.
//   velmoth notices clear
//       cancels every shown, then every scheduled notice.
//
// `args` starts with the command's name. Returns the exit code: 0; 1 when the data folder
// or the log cannot be read; 2 for a bad command line.
int RunServiceCommand(const char* program, const std::vector<std::string>& args);

// The same with the data folder given (tests); `follow` polls stop after `followPolls`
// polls when it is above 0.
int RunServiceCommand(const char* program, const std::vector<std::string>& args,
                      const std::filesystem::path& dataFolder, int followPolls = 0);

}  // namespace Game
