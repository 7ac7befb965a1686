#include "src/analytics/PlatformDeviceInfo.h"

#include <utility>

#include "sdk/advertising/AdvertisingId.h"

namespace Velmoth::GameOps {

PlatformDeviceInfo::PlatformDeviceInfo(IMainAppService& appService,
                                       sdk::AdvertisingId& advertisingId,
                                       std::string appVersion, MetricsSource metrics)
    : _appService(appService),
      _advertisingId(advertisingId),
      _appVersion(std::move(appVersion)),
      _metrics(std::move(metrics)) {}

PlatformDeviceInfo::~PlatformDeviceInfo() {
  _alive->store(false);
}

std::optional<DisplayMetrics> PlatformDeviceInfo::CurrentDisplayMetrics() const {
  return _metrics ? _metrics() : std::nullopt;
}

void PlatformDeviceInfo::RequestAdvertisingIdentifier(AdvertisingIdCallback answer) {
  _advertisingId.RequestAdvertisingIdentifierAsync(
      [app = &_appService, alive = _alive, answer = std::move(answer)](
          const std::string& id, bool trackingEnabled, const std::string& error) {
        app->RunOnMainThread(
            [alive, answer, result = AdvertisingIdAnswer{id, trackingEnabled, error}] {
              if (alive->load() && answer) answer(result);
            });
      });
}

}  // namespace Velmoth::GameOps
