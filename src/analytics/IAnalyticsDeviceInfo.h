#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Velmoth::GameOps {

// The display metrics of the current activity, as the platform reports them.
struct DisplayMetrics {
  float Density = 1.0f;
  int HeightPixels = 0;
  int WidthPixels = 0;
  float Xdpi = 0.0f;
  float Ydpi = 0.0f;
};

// The answer to the advertising-identifier request.
struct AdvertisingIdAnswer {
  std::string AdvertisingId;
  bool TrackingEnabled = false;
  std::string Error;
};

// What the analytics manager asks the device about the player, for its user properties.
// The app host supplies it from the platform. Main thread only.
class IAnalyticsDeviceInfo {
 public:
  using AdvertisingIdCallback = std::function<void(const AdvertisingIdAnswer&)>;

  virtual ~IAnalyticsDeviceInfo() = default;

  // The application's version string.
  virtual std::string AppVersion() const = 0;
  // None on platforms without display metrics.
  virtual std::optional<DisplayMetrics> CurrentDisplayMetrics() const = 0;
  // Asks for the advertising identifier; `answer` runs later on the main thread, at most
  // once, or never when the platform does not answer.
  virtual void RequestAdvertisingIdentifier(AdvertisingIdCallback answer) = 0;
};

}  // namespace Velmoth::GameOps
