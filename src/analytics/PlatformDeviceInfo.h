#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/analytics/IAnalyticsDeviceInfo.h"
#include "src/services/IMainAppService.h"

namespace sdk {
class AdvertisingId;
}  // namespace sdk

namespace Velmoth::GameOps {

// The device information the analytics manager asks for, over the platform: the version and
// display metrics the app host knows, and the advertising-identifier stand-in, whose answer
// (on the stand-in's thread) is handed to the main thread through the host. An answer that
// arrives after this object died is dropped.
//
// Life cycle: made by the app host before the analytics manager, with itself and the
// stand-in (both outlive it). Main thread only.
class PlatformDeviceInfo : public IAnalyticsDeviceInfo {
 public:
  // None where the platform has no display metrics.
  using MetricsSource = std::function<std::optional<DisplayMetrics>()>;

  PlatformDeviceInfo(IMainAppService& appService, sdk::AdvertisingId& advertisingId,
                     std::string appVersion, MetricsSource metrics);
  ~PlatformDeviceInfo() override;
  PlatformDeviceInfo(const PlatformDeviceInfo&) = delete;
  PlatformDeviceInfo& operator=(const PlatformDeviceInfo&) = delete;

  std::string AppVersion() const override { return _appVersion; }
  std::optional<DisplayMetrics> CurrentDisplayMetrics() const override;
  void RequestAdvertisingIdentifier(AdvertisingIdCallback answer) override;

 private:
  IMainAppService& _appService;
  sdk::AdvertisingId& _advertisingId;
  std::string _appVersion;
  MetricsSource _metrics;
  std::shared_ptr<std::atomic<bool>> _alive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace Velmoth::GameOps
