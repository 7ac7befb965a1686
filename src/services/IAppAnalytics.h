#pragma once

#include <cstdint>
#include <functional>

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
};

}  // namespace Velmoth::GameOps
