#include "src/analytics/UAAnalyticsAgent.h"

namespace Velmoth::GameOps {

void UAAnalyticsAgent::LogLoyalUser() {
  LogEvent(EVENT_LOYAL_USERS);
}

void UAAnalyticsAgent::LogShowBannerAd() {
  LogEvent(EVENT_SHOW_AD);
  LogEvent(EVENT_SHOW_BANNER_AD);
}

void UAAnalyticsAgent::LogShowInterstitialAd() {
  LogEvent(EVENT_SHOW_AD);
  LogEvent(EVENT_SHOW_INTERSTITIAL_AD);
}

void UAAnalyticsAgent::LogBannerAdClicked(std::string_view, std::string_view) {
  LogEvent(EVENT_CLICK_AD);
  LogEvent(EVENT_CLICK_BANNER_AD);
}

void UAAnalyticsAgent::LogInterstitialAdClicked(std::string_view, std::string_view) {
  LogEvent(EVENT_CLICK_AD);
  LogEvent(EVENT_CLICK_INTERSTITIAL_AD);
}

void UAAnalyticsAgent::LogCompleteRewardedAd(std::string_view, std::string_view) {
  LogEvent(EVENT_COMPLETE_REWARDED_ADS);
}

void UAAnalyticsAgent::LogRewardedAdClicked(std::string_view, std::string_view) {
  LogEvent(EVENT_CLICK_AD);
  LogEvent(EVENT_CLICK_REWARDED_AD);
}

}  // namespace Velmoth::GameOps
