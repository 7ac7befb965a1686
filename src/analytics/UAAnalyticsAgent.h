#pragma once

#include "src/analytics/IAnalyticsAgent.h"

namespace Velmoth::GameOps {

// Base of the user-acquisition agents: turns the ad and loyalty calls into fixed event
// names sent through the subclass's LogEvent (ad unit and network are not passed on). A
// subclass supplies the back end: scene names, user properties, events and revenue.
class UAAnalyticsAgent : public IAnalyticsAgent {
 public:
  static constexpr const char* EVENT_SHOW_AD = "show_ad";
  static constexpr const char* EVENT_SHOW_BANNER_AD = "show_banner";
  static constexpr const char* EVENT_SHOW_INTERSTITIAL_AD = "show_interstitial";
  static constexpr const char* EVENT_CLICK_AD = "click_ad";
  static constexpr const char* EVENT_CLICK_BANNER_AD = "click_banner_ad";
  static constexpr const char* EVENT_CLICK_INTERSTITIAL_AD = "click_interstitial_ad";
  static constexpr const char* EVENT_CLICK_REWARDED_AD = "click_rewarded_ad";
  static constexpr const char* EVENT_COMPLETE_REWARDED_ADS = "complete_rewarded_ads";
  static constexpr const char* EVENT_LOYAL_USERS = "loyal_users";

  bool IsUAAgent() const override { return true; }
  void LogLoyalUser() override;
  void LogShowBannerAd() override;
  void LogShowInterstitialAd() override;
  void LogBannerAdClicked(std::string_view adUnitId, std::string_view adNetwork) override;
  void LogInterstitialAdClicked(std::string_view adUnitId, std::string_view adNetwork) override;
  void LogCompleteRewardedAd(std::string_view adUnitId, std::string_view adNetwork) override;
  void LogRewardedAdClicked(std::string_view adUnitId, std::string_view adNetwork) override;
};

}  // namespace Velmoth::GameOps
