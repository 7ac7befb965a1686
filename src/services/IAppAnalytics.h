#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/Event.h"

namespace Velmoth::GameOps {

// What the app host needs of the analytics manager, which sits above the host and is made
// for it by whoever assembles the app (VelmothAppSetup::MakeAnalytics): the report that the
// required user properties were sent (each one starts a remote-fetch routine), the start,
// and the counts of full-screen ads viewed today that the host quotes in its ad reports.
// Main thread.
class IAppAnalytics {
 public:
  virtual ~IAppAnalytics() = default;

  // `listener` runs each time the required user properties were reported (at the start and
  // after each new session).
  virtual engine::ListenerId SubscribeRequiredUserPropertiesReported(
      std::function<void()> listener) = 0;
  virtual void Start() = 0;
  virtual int32_t InterstitialAdsViewedToday() const = 0;
  virtual int32_t RewardedAdsViewedToday() const = 0;

  // The ad reports the host makes of the ad manager's notices, on the main thread. Values
  // are in currency units, `prevAdNumber` the host's copy of that format's day count; an
  // estimate below 0 is none. An analytics manager without ad reports leaves them out.
  virtual void LogBIAdRequestFailed(std::string_view /*adPlatform*/, std::string_view /*adFormat*/,
                                    std::string_view /*adUnitId*/,
                                    std::string_view /*errorMessage*/) {}
  virtual void LogBIAdImpressionBanner(std::string_view /*adPlatform*/,
                                       std::string_view /*adPlacement*/,
                                       std::string_view /*adUnitId*/,
                                       std::string_view /*adNetwork*/, float /*estimatedUSD*/) {}
  virtual void LogBIAdClickBanner(std::string_view /*adPlatform*/, std::string_view /*adPlacement*/,
                                  std::string_view /*adUnitId*/, std::string_view /*adNetwork*/) {}
  virtual void LogBIAdValueBanner(std::string_view /*adPlatform*/, std::string_view /*adPlacement*/,
                                  std::string_view /*adUnitId*/, std::string_view /*adNetwork*/,
                                  float /*value*/, std::string_view /*currency*/,
                                  int32_t /*precision*/) {}
  virtual void LogBIAdImpressionInterstitial(std::string_view /*adPlatform*/,
                                             std::string_view /*adPlacement*/,
                                             std::string_view /*adUnitId*/,
                                             std::string_view /*adNetwork*/,
                                             int32_t /*prevAdNumber*/, float /*estimatedUSD*/) {}
  virtual void LogBIAdClickInterstitial(std::string_view /*adPlatform*/,
                                        std::string_view /*adPlacement*/,
                                        std::string_view /*adUnitId*/,
                                        std::string_view /*adNetwork*/, int32_t /*prevAdNumber*/) {}
  virtual void LogBIAdValueInterstitial(std::string_view /*adPlatform*/,
                                        std::string_view /*adPlacement*/,
                                        std::string_view /*adUnitId*/,
                                        std::string_view /*adNetwork*/, int32_t /*prevAdNumber*/,
                                        float /*value*/, std::string_view /*currency*/,
                                        int32_t /*precision*/) {}
  virtual void LogBIAdImpressionRewarded(std::string_view /*adPlatform*/,
                                         std::string_view /*adPlacement*/,
                                         std::string_view /*adUnitId*/,
                                         std::string_view /*adNetwork*/, int32_t /*prevAdNumber*/,
                                         float /*estimatedUSD*/) {}
  virtual void LogBIAdClickRewarded(std::string_view /*adPlatform*/,
                                    std::string_view /*adPlacement*/, std::string_view /*adUnitId*/,
                                    std::string_view /*adNetwork*/, int32_t /*prevAdNumber*/) {}
  virtual void LogBIAdValueRewarded(std::string_view /*adPlatform*/,
                                    std::string_view /*adPlacement*/, std::string_view /*adUnitId*/,
                                    std::string_view /*adNetwork*/, int32_t /*prevAdNumber*/,
                                    float /*value*/, std::string_view /*currency*/,
                                    int32_t /*precision*/) {}
};

}  // namespace Velmoth::GameOps
