#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Event.h"
#include "src/services/IAppAnalytics.h"

namespace services_test {

// The analytics manager as the app host sees it, for tests: the test raises the report of
// the user properties and sets the ad counts; the session time-out it was made with and the
// calls of Start are kept.
class ScriptedAppAnalytics : public Velmoth::GameOps::IAppAnalytics {
 public:
  explicit ScriptedAppAnalytics(int32_t sessionTimeout) : SessionTimeout(sessionTimeout) {}

  engine::ListenerId SubscribeRequiredUserPropertiesReported(
      std::function<void()> listener) override {
    return _reported.Subscribe(std::move(listener));
  }
  void Start() override { ++StartCalls; }
  int32_t InterstitialAdsViewedToday() const override { return Interstitials; }
  int32_t RewardedAdsViewedToday() const override { return Rewardeds; }

  void ReportUserProperties() { _reported.Invoke(); }

  int32_t SessionTimeout;
  int StartCalls = 0;
  int32_t Interstitials = 0;
  int32_t Rewardeds = 0;

 private:
  engine::Event<> _reported;
};

}  // namespace services_test
