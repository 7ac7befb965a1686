/*
 * Passes channel, send and cancel calls on to the platform service when one was given, filling in
 * the fixed importance and small icon on the way.
 */
#include "src/services/NotificationManager.h"

#include "sdk/notifications/LocalNotifications.h"

namespace Velmoth::GameOps {

NotificationManager::NotificationManager(IMainAppService& appService,
                                         sdk::LocalNotifications* service)
    : _appService(appService), _service(service) {}

void NotificationManager::CreateChannel(const std::string& id, const std::string& name,
                                        const std::string& description) {
  if (_service)
    _service->CreateNotificationChannel({id, name, description, sdk::NotificationImportance::High});
}

void NotificationManager::SendNotification(const std::string& channelId, const std::string& title,
                                           const std::string& text, engine::TimePoint fireTime) {
  // The service's answer is dropped, so a caller cannot tell from this call whether the notice was
  // accepted, refused or never handed to a service.
  if (_service)
    (void)_service->SendNotification({title, text, kSmallIcon, fireTime, true}, channelId);
}

void NotificationManager::ClearAllNotification() {
  if (!_service) return;
  _service->CancelAllDisplayedNotifications();
  _service->CancelAllScheduledNotifications();
}

}  // namespace Velmoth::GameOps
