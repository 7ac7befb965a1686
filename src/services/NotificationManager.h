#pragma once

#include <string>

#include "engine/core/Clock.h"

namespace sdk {
class LocalNotifications;
}

namespace Velmoth::GameOps {

class IMainAppService;

// The app's local notifications over the platform's service: channels of high importance
// and notices with the small icon "notify_icon_small" and their time stamp shown. The host
// makes one at start-up and offers it; the game itself schedules none. The manager adds no
// checks of its own: what the service refuses, the service reports. Without a service
// (none handed to the host) every call does nothing. Main thread.
class NotificationManager {
 public:
  static constexpr const char* kSmallIcon = "notify_icon_small";

  // `service` may be null; it must outlive the manager.
  NotificationManager(IMainAppService& appService, sdk::LocalNotifications* service);

  // Notifications are not offered to the player on this platform.
  bool IsEnableNotification() const { return false; }
  // Asking the player for permission does nothing on this platform.
  void RequestNotificaiton() {}
  void CreateChannel(const std::string& id, const std::string& name,
                     const std::string& description);
  // Schedules a notice on `channelId` for `fireTime` (UTC).
  void SendNotification(const std::string& channelId, const std::string& title,
                        const std::string& text, engine::TimePoint fireTime);
  // Cancels every shown notice, then every scheduled one.
  void ClearAllNotification();

  IMainAppService& AppService() const { return _appService; }

 private:
  IMainAppService& _appService;
  sdk::LocalNotifications* _service;
};

}  // namespace Velmoth::GameOps
