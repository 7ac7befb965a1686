#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

class INotificationDisplay;

// How loudly a channel's notices may interrupt, as Android names it.
enum class NotificationImportance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

std::string_view ToString(NotificationImportance importance);

// A channel notices are posted on; its id is what notices name.
struct NotificationChannel {
  std::string Id;
  std::string Name;
  std::string Description;
  NotificationImportance Importance = NotificationImportance::Default;
};

// One notice as the app hands it over. FireTime is UTC; a time already past fires at the
// next delivery.
struct Notification {
  std::string Title;
  std::string Text;
  std::string SmallIcon;
  engine::TimePoint FireTime;
  bool ShowTimestamp = true;
};

// A notice the service holds, scheduled or shown.
struct PostedNotification {
  int32_t Id = 0;
  std::string ChannelId;
  Notification Notice;
};

// Stand-in for the platform's local notifications service (Android notification channels and
// scheduled notifications). Settings, section "local_notifications":
//   "persist"  keep channels and scheduled notices in the data folder across runs [true]
//
// Scheduled notices wait until Deliver is called with a time at or past their fire time;
// then they are shown: listed as shown, and handed to the display (SetDisplay) when one is
// set, which the game draws as a toast in its window.
// A notice on a channel that was never registered is refused, as the platform drops it.
// Every call and its outcome is a record in the SDK log (sdk "local_notifications").
//
// Persistence: `local_notifications.json` in the data folder, written whole (temporary file,
// then rename) after each change. A file that is not a JSON object is moved aside to
// `.damaged` and the run starts empty; an entry that does not parse, or whose fire time is
// beyond the calendar, is logged naming it and left out; the rest are kept.
//
// Life cycle: made by the owner of the SDKs with the data folder; no thread of its own.
// Calls from any thread.
class LocalNotifications {
 public:
  static constexpr const char* kSdkName = "local_notifications";
  static constexpr const char* kFileName = "local_notifications.json";
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  LocalNotifications(const SdkSettings& settings, SdkLog& log, std::filesystem::path dataFolder);
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  // Registers the channel, or updates the name and description of one with the same id (its
  // importance stays, as on the platform). An empty id is refused.
  void CreateNotificationChannel(const NotificationChannel& channel);
  // Schedules `notice` on `channelId`; its id, or 0 when refused (unknown channel).
  int32_t SendNotification(const Notification& notice, std::string_view channelId);
  // Removes every shown notice, then every scheduled one.
  void CancelAllDisplayedNotifications();
  void CancelAllScheduledNotifications();
  // Shows every scheduled notice whose fire time is at or before `now`, in fire-time order:
  // each goes to the display, if any; returns them.
  std::vector<PostedNotification> Deliver(engine::TimePoint now);
  // Where shown notices go from now on; null: nowhere. The display must outlive the
  // stand-in or be unset first.
  void SetDisplay(INotificationDisplay* display);

  std::vector<NotificationChannel> Channels() const;
  std::vector<PostedNotification> Scheduled() const;
  std::vector<PostedNotification> Displayed() const;

 private:
  void LoadLocked();
  void SaveLocked();
  std::vector<PostedNotification> TakeDueLocked(engine::TimePoint now);

  SdkLog& _log;
  std::filesystem::path _dataFolder;
  bool _persist = true;
  mutable std::mutex _mutex;
  std::vector<NotificationChannel> _channels;
  std::vector<PostedNotification> _scheduled;
  std::vector<PostedNotification> _displayed;
  int32_t _nextId = 1;
  INotificationDisplay* _display = nullptr;
};

}  // namespace sdk
