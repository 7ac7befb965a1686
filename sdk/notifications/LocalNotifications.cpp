/*
 * Holds notification channels and notices in memory under one mutex and mirrors them to a JSON
 * file. SendNotification accepts a notice for a known channel and puts it among the scheduled
 * ones; Deliver later moves those that are due to the displayed list and hands them to the display
 * after the lock is released. Functions whose names end in Locked expect the caller to hold the
 * mutex. The file carries channels, scheduled notices and the next id, but not displayed notices,
 * so a restart begins with none displayed.
 */
#include "sdk/notifications/LocalNotifications.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "sdk/common/SdkStateFile.h"
#include "sdk/notifications/INotificationDisplay.h"

namespace sdk {

using json = nlohmann::json;

namespace {

// The cast cuts towards zero, so a part below one millisecond is lost: 1.9 ms is kept as 1 and
// comes back from the file as 1.
int64_t ToMs(engine::TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The latest fire time the platform clock can hold, in UTC milliseconds.
int64_t MaxFireMs() {
  // Since the cast rounds down, any time up to this value can be turned back into a TimePoint
  // without overflowing it; LoadLocked relies on that as its upper bound.
  return ToMs(engine::TimePoint::max());
}

// Serves both the log records and the saved file. LoadLocked looks for these same keys and leaves
// out a notice that lacks one, so a renamed key here must be renamed there too.
json NoticeJson(const PostedNotification& n) {
  return {{"id", n.Id},
          {"channel", n.ChannelId},
          {"title", n.Notice.Title},
          {"text", n.Notice.Text},
          {"small_icon", n.Notice.SmallIcon},
          {"fire_time_ms", ToMs(n.Notice.FireTime)},
          {"show_timestamp", n.Notice.ShowTimestamp}};
}

// Importance is written as its number, so the enumerators' values are part of the file format;
// renumbering them would change the meaning of files already saved.
json ChannelJson(const NotificationChannel& c) {
  return {{"id", c.Id},
          {"name", c.Name},
          {"description", c.Description},
          {"importance", static_cast<int>(c.Importance)}};
}

// The contains test must come first: it is false for a value that is not an object, and indexing a
// const json with a missing key is undefined behaviour.
bool IsText(const json& o, const char* key) {
  return o.contains(key) && o[key].is_string();
}

}  // namespace

std::string_view ToString(NotificationImportance importance) {
  switch (importance) {
    case NotificationImportance::None:
      return "none";
    case NotificationImportance::Min:
      return "min";
    case NotificationImportance::Low:
      return "low";
    case NotificationImportance::Default:
      return "default";
    case NotificationImportance::High:
      return "high";
  }
  return "unknown";
}

LocalNotifications::LocalNotifications(const SdkSettings& settings, SdkLog& log,
                                       std::filesystem::path dataFolder)
    : _log(log), _dataFolder(std::move(dataFolder)) {
  _persist = settings.Section(kSdkName).Flag("persist", true);
  // LoadLocked expects the mutex to be held, and _persist must be set before it because it returns
  // at once when persistence is off.
  std::lock_guard lock(_mutex);
  LoadLocked();
  _log.Write(kSdkName, "created",
             {{"channels", _channels.size()}, {"scheduled", _scheduled.size()}});
}

void LocalNotifications::CreateNotificationChannel(const NotificationChannel& channel) {
  std::lock_guard lock(_mutex);
  json data = ChannelJson(channel);
  if (channel.Id.empty()) {
    data["refused"] = "empty channel id";
    _log.Write(kSdkName, "create_channel_refused", data);
    engine::Log::Warning("local_notifications: a channel without an id is refused");
    return;
  }
  // Ids are compared exactly, and a new channel goes to the end, so the list stays in order of
  // creation.
  auto it = std::find_if(_channels.begin(), _channels.end(),
                         [&](const auto& c) { return c.Id == channel.Id; });
  if (it == _channels.end()) {
    _channels.push_back(channel);
  } else {
    // Importance is not copied, while the log record shows the one asked for: re-creating a Low
    // channel as High logs 4 but keeps 2.
    it->Name = channel.Name;
    it->Description = channel.Description;
    data["updated"] = true;
  }
  _log.Write(kSdkName, "create_channel", data);
  SaveLocked();
}

int32_t LocalNotifications::SendNotification(const Notification& notice,
                                             std::string_view channelId) {
  std::lock_guard lock(_mutex);
  // Starts with id 0, which a real notice never gets because ids begin at 1; a refused notice is
  // therefore logged with id 0, the same value the caller receives.
  PostedNotification posted{0, std::string(channelId), notice};
  const bool known = std::any_of(_channels.begin(), _channels.end(),
                                 [&](const auto& c) { return c.Id == channelId; });
  if (!known) {
    json data = NoticeJson(posted);
    data["refused"] = "unknown channel";
    _log.Write(kSdkName, "send_refused", data);
    engine::Log::Warning("local_notifications: channel \"{}\" was never created; notice dropped",
                         channelId);
    return 0;
  }
  // _nextId is already free among the scheduled notices, so it is taken as it is and the loop then
  // looks for the following one. With _nextId 7 and a scheduled notice holding 8, this notice gets
  // 7 and _nextId becomes 9. Displayed notices do not hold an id back.
  posted.Id = _nextId;
  // Ids wrap before an int would; an id still in use is skipped.
  do {
    _nextId = _nextId == std::numeric_limits<int32_t>::max() ? 1 : _nextId + 1;
  } while (std::any_of(_scheduled.begin(), _scheduled.end(),
                       [&](const auto& n) { return n.Id == _nextId; }));
  _scheduled.push_back(posted);
  _log.Write(kSdkName, "send", NoticeJson(posted));
  // Saved after _nextId has moved on, so the file holds both the notice and an id that does not
  // clash with it.
  SaveLocked();
  return posted.Id;
}

// Needs no save, because displayed notices are not part of the file.
void LocalNotifications::CancelAllDisplayedNotifications() {
  std::lock_guard lock(_mutex);
  _log.Write(kSdkName, "cancel_all_displayed", {{"count", _displayed.size()}});
  _displayed.clear();
}

void LocalNotifications::CancelAllScheduledNotifications() {
  std::lock_guard lock(_mutex);
  _log.Write(kSdkName, "cancel_all_scheduled", {{"count", _scheduled.size()}});
  _scheduled.clear();
  // Without this save the cancelled notices would return at the next start. _nextId is left alone,
  // so numbering goes on from where it was.
  SaveLocked();
}

void LocalNotifications::SetDisplay(INotificationDisplay* display) {
  std::lock_guard lock(_mutex);
  // Deliver copies this pointer under the lock, so a change counts from the next Deliver; one
  // already past its copy still uses the former display.
  _display = display;
}

std::vector<PostedNotification> LocalNotifications::Deliver(engine::TimePoint now) {
  std::vector<PostedNotification> due;
  INotificationDisplay* display = nullptr;
  {
    std::lock_guard lock(_mutex);
    // By the time Show runs, the notices are already in the displayed list and gone from the saved
    // schedule, so a display that calls back sees the finished state, and notices are not
    // delivered twice by two threads.
    due = TakeDueLocked(now);
    display = _display;
  }
  // Outside the lock: the display may call the stand-in back.
  if (display)
    for (const auto& n : due) display->Show(n);
  return due;
}

std::vector<PostedNotification> LocalNotifications::TakeDueLocked(engine::TimePoint now) {
  std::vector<PostedNotification> due;
  // The predicate also collects what it removes. This works because erase_if on a vector tests
  // each element exactly once, before anything is moved over it.
  std::erase_if(_scheduled, [&](const PostedNotification& n) {
    // A fire time equal to now counts as due.
    if (n.Notice.FireTime > now) return false;
    due.push_back(n);
    return true;
  });
  // Returning here keeps a call with nothing due from rewriting the file, which matters when
  // Deliver is polled.
  if (due.empty()) return due;
  // Stable, so notices with the same fire time stay in the order they were scheduled. With times
  // 30, 10 and 10 and now at 20, the two 10s come out in their original order and 30 stays
  // scheduled.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.Notice.FireTime < b.Notice.FireTime;
  });
  for (const auto& n : due) {
    _log.Write(kSdkName, "shown", {{"id", n.Id}, {"channel", n.ChannelId}});
    _displayed.push_back(n);
  }
  SaveLocked();
  return due;
}

// Like the two readers below, returns a copy, so the caller can walk it without the lock while
// other threads change the original.
std::vector<NotificationChannel> LocalNotifications::Channels() const {
  std::lock_guard lock(_mutex);
  return _channels;
}

std::vector<PostedNotification> LocalNotifications::Scheduled() const {
  std::lock_guard lock(_mutex);
  return _scheduled;
}

std::vector<PostedNotification> LocalNotifications::Displayed() const {
  std::lock_guard lock(_mutex);
  return _displayed;
}

// Checks the file as a whole first, then entry by entry, so one bad entry costs just itself. Types
// are tested before each get, since get throws on a mismatch.
void LocalNotifications::LoadLocked() {
  if (!_persist) return;
  const std::filesystem::path file = _dataFolder / kFileName;
  std::error_code ec;
  // With an error code, exists reports false instead of throwing, so a path that cannot be
  // examined is treated like a first run.
  if (!std::filesystem::exists(file, ec)) return;
  // Moving the file away keeps its contents from being overwritten by the next SaveLocked.
  auto damaged = [&](std::string_view why) {
    SdkStateFile::MoveAside(file, "local_notifications", why, "nothing scheduled");
  };
  auto text = engine::ReadTextFile(file, kMaxFileBytes);
  if (!text) {
    engine::Log::Error("local_notifications: {}; nothing scheduled", text.ErrorMessage());
    return;
  }
  // Measured on the raw text, so a file nested too deeply is turned away before a JSON tree is
  // built from it.
  if (engine::JsonNestingDepth(*text) > engine::MaxJsonDepth) return damaged("nests too deeply");
  // The false turns exceptions off; a syntax error gives a discarded value, which the next line
  // tests.
  json root = json::parse(*text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return damaged("is not a JSON object");

  auto skip = [&](std::string_view what, size_t index, std::string_view why) {
    engine::Log::Warning("local_notifications: {} {} #{} {}; left out", file.string(), what, index,
                         why);
  };
  // A missing key gives null, which fails the is_array test and loads nothing. The reference keeps
  // the temporary alive until the function ends.
  const json& channels = root.contains("channels") ? root["channels"] : json();
  if (channels.is_array()) {
    for (size_t i = 0; i < channels.size(); ++i) {
      const json& c = channels[i];
      if (!c.is_object() || !IsText(c, "id") || c["id"].get<std::string>().empty() ||
          !IsText(c, "name") || !IsText(c, "description") || !c.contains("importance") ||
          !c["importance"].is_number_integer()) {
        skip("channel", i, "does not parse");
        continue;
      }
      // An unsigned number above INT64_MAX turns negative in this conversion, so the lower bound
      // below refuses it as well.
      const int64_t importance = c["importance"].get<int64_t>();
      if (importance < 0 || importance > static_cast<int64_t>(NotificationImportance::High)) {
        skip("channel", i, fmt::format("has importance {}, out of range", importance));
        continue;
      }
      _channels.push_back({c["id"].get<std::string>(), c["name"].get<std::string>(),
                           c["description"].get<std::string>(),
                           static_cast<NotificationImportance>(importance)});
    }
  }
  const json& scheduled = root.contains("scheduled") ? root["scheduled"] : json();
  int32_t maxId = 0;
  if (scheduled.is_array()) {
    for (size_t i = 0; i < scheduled.size(); ++i) {
      const json& n = scheduled[i];
      if (!n.is_object() || !n.contains("id") || !n["id"].is_number_integer() ||
          !IsText(n, "channel") || !IsText(n, "title") || !IsText(n, "text") ||
          !IsText(n, "small_icon") || !n.contains("fire_time_ms") ||
          !n["fire_time_ms"].is_number_integer() || !n.contains("show_timestamp") ||
          !n["show_timestamp"].is_boolean()) {
        skip("notice", i, "does not parse");
        continue;
      }
      // An unsigned value too large for int64_t is mapped to -1, so that the single range check
      // below refuses it instead of reading a wrapped number.
      const int64_t id = n["id"].is_number_unsigned() && n["id"].get<uint64_t>() > INT64_MAX
                             ? -1
                             : n["id"].get<int64_t>();
      if (id < 1 || id > std::numeric_limits<int32_t>::max()) {
        skip("notice", i, fmt::format("has id {}, out of range", n["id"].dump()));
        continue;
      }
      // The first entry with an id wins; a later one with the same id is left out.
      if (std::any_of(_scheduled.begin(), _scheduled.end(),
                      [&](const auto& kept) { return kept.Id == id; })) {
        skip("notice", i, fmt::format("repeats id {}", id));
        continue;
      }
      const json& fire = n["fire_time_ms"];
      // The parser stores non-negative integers as unsigned and negative ones as signed, so each
      // form gets its own check: 0 passes, -5 fails, and a value past MaxFireMs fails before it
      // could overflow the TimePoint built below.
      const bool fireInRange = fire.is_number_unsigned()
                                   ? fire.get<uint64_t>() <= static_cast<uint64_t>(MaxFireMs())
                                   : fire.get<int64_t>() >= 0;
      if (!fireInRange) {
        skip("notice", i, fmt::format("fires at {} ms, beyond the calendar", fire.dump()));
        continue;
      }
      PostedNotification posted;
      posted.Id = static_cast<int32_t>(id);
      posted.ChannelId = n["channel"].get<std::string>();
      posted.Notice.Title = n["title"].get<std::string>();
      posted.Notice.Text = n["text"].get<std::string>();
      posted.Notice.SmallIcon = n["small_icon"].get<std::string>();
      posted.Notice.FireTime = engine::TimePoint(std::chrono::milliseconds(fire.get<int64_t>()));
      posted.Notice.ShowTimestamp = n["show_timestamp"].get<bool>();
      // Tracks just the notices kept, for use when the file has no usable next_id.
      maxId = std::max(maxId, posted.Id);
      _scheduled.push_back(std::move(posted));
    }
  }
  const json& next = root.contains("next_id") ? root["next_id"] : json();
  // The unsigned test comes first so that a huge number cannot wrap into the accepted range of 1
  // to INT32_MAX.
  if (next.is_number_integer() &&
      !(next.is_number_unsigned() && next.get<uint64_t>() > INT32_MAX) &&
      next.get<int64_t>() >= 1 && next.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
    _nextId = static_cast<int32_t>(next.get<int64_t>());
  } else {
    // A missing next_id passes without a warning; one that is present but unusable is reported.
    if (!next.is_null())
      engine::Log::Warning(
          "local_notifications: {} next_id {} is no id; counting on from the "
          "notices kept",
          file.string(), next.dump());
    // With kept ids 3 and 8 counting goes on at 9; with none kept it starts at 1.
    _nextId = maxId == std::numeric_limits<int32_t>::max() ? 1 : maxId + 1;
  }
  // A stored next id that an entry kept already holds moves on, so ids stay unique.
  while (std::any_of(_scheduled.begin(), _scheduled.end(),
                     [&](const auto& n) { return n.Id == _nextId; }))
    _nextId = _nextId == std::numeric_limits<int32_t>::max() ? 1 : _nextId + 1;
}

// Writes the whole state each time, so when a write fails nothing is lost in memory and the next
// successful save catches up.
void LocalNotifications::SaveLocked() {
  if (!_persist) return;
  const std::filesystem::path file = _dataFolder / kFileName;
  json channels = json::array(), scheduled = json::array();
  for (const auto& c : _channels) channels.push_back(ChannelJson(c));
  for (const auto& n : _scheduled) scheduled.push_back(NoticeJson(n));
  const json root = {{"next_id", _nextId}, {"channels", channels}, {"scheduled", scheduled}};
  if (!SdkStateFile::Write(file, root)) {
    engine::Log::Warning("local_notifications: cannot keep notices in {}; they last this run",
                         file.string());
  }
}

}  // namespace sdk
