#pragma once

#include <atomic>
#include <memory>

#include "src/analytics/IAnalyticsAgent.h"
#include "src/services/IMainAppService.h"

namespace sdk {
class FacebookSdk;
}  // namespace sdk

namespace Velmoth::GameOps {

// Starts the Facebook SDK; sends nothing else. When the SDK reports its initialisation
// ended (on its own thread), the agent continues on the main thread: initialised, it logs
// "[FacebookSDK] Init Completed!" and activates the app; otherwise it logs the failure and
// stays idle.
//
// Life cycle: made by the app host with itself and the SDK stand-in, both of which outlive
// it; an answer arriving after the agent died is dropped. Main thread only.
class FacebookAnalyticsAgent : public IAnalyticsAgent {
 public:
  FacebookAnalyticsAgent(IMainAppService& appService, sdk::FacebookSdk& facebook);
  ~FacebookAnalyticsAgent() override;
  FacebookAnalyticsAgent(const FacebookAnalyticsAgent&) = delete;
  FacebookAnalyticsAgent& operator=(const FacebookAnalyticsAgent&) = delete;

  bool IsUAAgent() const override { return false; }
  void LogSceneName(std::string_view, std::string_view) override {}
  void SetUserProperty(std::string_view, std::string_view) override {}
  void LogEvent(std::string_view) override {}
  void LogEventWithParameters(std::string_view, const AnalyticsParameters&) override {}
  void LogRevenue(std::string_view, double, std::string_view, std::string_view,
                  std::string_view) override {}
  void LogLoyalUser() override {}
  void LogShowBannerAd() override {}
  void LogShowInterstitialAd() override {}
  void LogBannerAdClicked(std::string_view, std::string_view) override {}
  void LogInterstitialAdClicked(std::string_view, std::string_view) override {}
  void LogCompleteRewardedAd(std::string_view, std::string_view) override {}
  void LogRewardedAdClicked(std::string_view, std::string_view) override {}

 private:
  void OnInitComplete();

  IMainAppService& _appService;
  sdk::FacebookSdk& _facebook;
  // Cleared when the agent dies, so a late answer finds no agent.
  std::shared_ptr<std::atomic<bool>> _alive = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace Velmoth::GameOps
