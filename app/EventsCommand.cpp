/*
 * Runs the two service commands and turns their outcome into an exit code. RunServiceCommand
 * settles the data folder, then hands the arguments to Events or Notices, where args[0] is still
 * the command's own name. Events prints the log through EventLogTable, either once with plain
 * reads or repeatedly through a LogFollower. Notices builds the notification service on the same
 * folder, then sends, clears or lists. Bad arguments end in Usage, which supplies exit code 2.
 */
#include "app/EventsCommand.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "app/EventLogTable.h"
#include "engine/core/Clock.h"
#include "engine/prefs/Preferences.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/notifications/LocalNotifications.h"
#include "src/services/NotificationManager.h"

namespace Game {
namespace {

// Both %s take the program's name, so Usage passes it twice.
constexpr const char* kUsage =
    "usage: %s events [--follow] [--file FILE]\n"
    "       %s notices [send SECONDS TITLE [TEXT] | clear]\n";
constexpr const char* kNoticeChannel = "velmoth";

int Usage(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  std::fprintf(stderr, kUsage, program, program);
  return 2;
}

// Prints every line of `file` as a row, numbering lines from `first`; returns how many.
size_t PrintFile(const std::filesystem::path& file, size_t first) {
  std::ifstream in(file, std::ios::binary);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::printf("%s\n", EventLogTable::Row(line, first + n).c_str());
    ++n;
  }
  return n;
}

// Without --follow it prints the older file, then the current one, and returns. With it, the ".1"
// file is not read, and a log that does not exist yet is waited for instead of being an error.
int Events(const char* program, const std::vector<std::string>& args,
           const std::filesystem::path& dataFolder, int followPolls) {
  bool follow = false;
  std::filesystem::path file = dataFolder / sdk::SdkLog::kFileName;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--follow" || args[i] == "-f") {
      // A --file with nothing after it fails the `i + 1` test below and is reported as an unknown
      // argument.
      follow = true;
    } else if (args[i] == "--file" && i + 1 < args.size()) {
      file = args[++i];
    } else {
      return Usage(program, fmt::format("events: unknown argument \"{}\"", args[i]));
    }
  }
  // The error_code overload does not throw; a path that cannot be examined counts as missing.
  std::error_code error;
  const bool exists = std::filesystem::exists(file, error);
  if (!exists && !follow) {
    std::fprintf(stderr, "%s: no log at %s yet: run the game first\n", program,
                 file.string().c_str());
    return 1;
  }
  std::printf("%s\n", EventLogTable::Header().c_str());
  size_t lines = 0;
  // += extends the file name itself, giving "sdk_log.jsonl.1"; /= would name an entry inside a
  // folder. A file given with --file gets the same suffix.
  std::filesystem::path older = file;
  older += ".1";
  if (!follow) {
    // Lines are numbered within each file, as an editor shows them.
    if (std::filesystem::exists(older, error)) (void)PrintFile(older, 1);
    (void)PrintFile(file, 1);
    return 0;
  }
  // Following: what the file holds now, then what is added, as it is added.
  LogFollower follower(file);
  // With followPolls at 0 or below the loop has no end of its own. At 3 it polls three times and
  // sleeps twice, as nothing follows the last poll.
  for (int poll = 0; followPolls <= 0 || poll < followPolls; ++poll) {
    for (const std::string& line : follower.Poll()) {
      if (line.empty()) continue;
      std::printf("%s\n", EventLogTable::Row(line, ++lines).c_str());
    }
    // Piped output is usually block-buffered, so without the flush new rows could sit unseen
    // between polls.
    std::fflush(stdout);
    if (followPolls <= 0 || poll + 1 < followPolls)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return 0;
}

// The cast drops fractions toward zero: 59.9 s ahead reads "in 59 s", and 0.4 s past still reads
// "in 0 s".
std::string FireTime(engine::TimePoint t) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(t - engine::Clock::UtcNow());
  return seconds.count() >= 0 ? fmt::format("in {} s", seconds.count())
                              : fmt::format("{} s ago", -seconds.count());
}

int Notices(const char* program, const std::vector<std::string>& args,
            const std::filesystem::path& dataFolder) {
  const sdk::SdkSettings settings = sdk::SdkSettings::LoadFrom(dataFolder);
  sdk::SdkLog log(dataFolder / sdk::SdkLog::kFileName);
  sdk::LocalNotifications notices(settings, log, dataFolder);
  const std::string verb = args.size() > 1 ? args[1] : "";
  if (verb == "send") {
    // "notices", "send", SECONDS and TITLE make four arguments, TEXT a fifth. A title of several
    // words must be quoted in the shell, or its words count separately.
    if (args.size() < 4 || args.size() > 5)
      return Usage(program, "notices send: SECONDS and TITLE are needed");
    int64_t seconds = -1;
    const std::string& text = args[2];
    // Parsing stops at the first character that is no digit, so `end` must reach the end of the
    // text: "10s" leaves "s" and is refused. Overflow sets `ec`, and a parsed "-5" fails the sign
    // test. The upper limit is 31,622,400 seconds.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || seconds < 0 ||
        seconds > 366 * 24 * 3600)
      return Usage(program, fmt::format("notices send: \"{}\" is no number of seconds up to a "
                                        "year",
                                        text));
    // The channel is set up before each send, so the notice's channel id has something to refer to
    // even on first use.
    notices.CreateNotificationChannel(
        {kNoticeChannel, "Velmoth", "The game's notices", sdk::NotificationImportance::High});
    sdk::Notification notice;
    notice.Title = args[3];
    notice.Text = args.size() > 4 ? args[4] : "";
    notice.SmallIcon = Velmoth::GameOps::NotificationManager::kSmallIcon;
    notice.FireTime = engine::Clock::UtcNow() + std::chrono::seconds(seconds);
    const int32_t id = notices.SendNotification(notice, kNoticeChannel);
    // An id of 0 means that nothing was scheduled.
    if (id == 0) {
      std::fprintf(stderr, "%s: the notice was refused (see %s)\n", program,
                   log.File().string().c_str());
      return 1;
    }
    std::printf("Notice %d scheduled %s: %s\n", id, FireTime(notice.FireTime).c_str(),
                notice.Title.c_str());
    return 0;
  }
  if (verb == "clear") {
    // Counted before cancelling, since the message reports how many there were.
    const size_t shown = notices.Displayed().size(), scheduled = notices.Scheduled().size();
    notices.CancelAllDisplayedNotifications();
    notices.CancelAllScheduledNotifications();
    std::printf("Cancelled %zu shown and %zu scheduled notices.\n", shown, scheduled);
    return 0;
  }
  // With no verb, control falls through to the listing below.
  if (!verb.empty()) return Usage(program, fmt::format("notices: unknown \"{}\"", verb));
  std::printf("Channels:\n");
  for (const auto& c : notices.Channels())
    std::printf("  %s (%s): %s\n", c.Id.c_str(), c.Name.c_str(), c.Description.c_str());
  std::printf("Scheduled:\n");
  for (const auto& n : notices.Scheduled())
    std::printf("  #%d %s on %s: %s\n", n.Id, FireTime(n.Notice.FireTime).c_str(),
                n.ChannelId.c_str(), n.Notice.Title.c_str());
  std::printf("Shown:\n");
  for (const auto& n : notices.Displayed())
    std::printf("  #%d on %s: %s\n", n.Id, n.ChannelId.c_str(), n.Notice.Title.c_str());
  return 0;
}

}  // namespace

bool IsServiceCommand(std::string_view word) {
  return word == "events" || word == "notices";
}

int RunServiceCommand(const char* program, const std::vector<std::string>& args) {
  auto prefsFile = engine::Preferences::DefaultPath();
  if (!prefsFile) {
    std::fprintf(stderr, "%s: %s\n", program, prefsFile.ErrorMessage().c_str());
    return 1;
  }
  // The folder is taken from the preferences file's path; the default of 0 polls lets --follow run
  // on.
  return RunServiceCommand(program, args, prefsFile->parent_path());
}

int RunServiceCommand(const char* program, const std::vector<std::string>& args,
                      const std::filesystem::path& dataFolder, int followPolls) {
  // The empty test must come first, as args[0] is read right after it. Past this check, a word
  // other than "events" can only be "notices".
  if (args.empty() || !IsServiceCommand(args[0])) return Usage(program, "no service command");
  if (args[0] == "events") return Events(program, args, dataFolder, followPolls);
  return Notices(program, args, dataFolder);
}

}  // namespace Game
