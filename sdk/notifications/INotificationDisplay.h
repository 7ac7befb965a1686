#pragma once

#include "sdk/notifications/LocalNotifications.h"

namespace sdk {

// Where the notifications stand-in shows a notice as it falls due: in the game, a toast in
// the window. Handed to the stand-in by whoever draws it (the stand-in knows nothing of
// the window). Show runs on the thread that called Deliver, outside the stand-in's lock, so
// it may call the stand-in back.
class INotificationDisplay {
 public:
  virtual ~INotificationDisplay() = default;
  virtual void Show(const PostedNotification& notice) = 0;
};

}  // namespace sdk
