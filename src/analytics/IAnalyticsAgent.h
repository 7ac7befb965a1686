#pragma once

#include <string_view>

#include "src/analytics/AnalyticsParameters.h"

namespace Velmoth::GameOps {

// One analytics back end as the analytics manager sees it. The manager decides which
// agents receive which call (by IsUAAgent); an agent turns the calls into its back end's
// own, or ignores those its back end does not use. Main thread only.
class IAnalyticsAgent {
 public:
  virtual ~IAnalyticsAgent() = default;

  // A user-acquisition agent receives the manager's user-acquisition events only.
  virtual bool IsUAAgent() const = 0;
  virtual void LogSceneName(std::string_view sceneName, std::string_view sceneClass) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void LogEvent(std::string_view eventName) = 0;
  // `parameters` is read during the call only; an agent that sends later keeps a copy.
  virtual void LogEventWithParameters(std::string_view eventName,
                                      const AnalyticsParameters& parameters) = 0;
  virtual void LogRevenue(std::string_view eventName, double value, std::string_view currency,
                          std::string_view transactionId, std::string_view productId) = 0;
  virtual void LogLoyalUser() = 0;
  virtual void LogShowBannerAd() = 0;
  virtual void LogShowInterstitialAd() = 0;
  virtual void LogBannerAdClicked(std::string_view adUnitId, std::string_view adNetwork) = 0;
  virtual void LogInterstitialAdClicked(std::string_view adUnitId, std::string_view adNetwork) = 0;
  virtual void LogCompleteRewardedAd(std::string_view adUnitId, std::string_view adNetwork) = 0;
  virtual void LogRewardedAdClicked(std::string_view adUnitId, std::string_view adNetwork) = 0;
};

}  // namespace Velmoth::GameOps
