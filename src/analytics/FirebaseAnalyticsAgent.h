#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "src/analytics/IAnalyticsAgent.h"
#include "src/services/IMainAppService.h"

namespace sdk {
class FirebaseAnalytics;
struct AnalyticsParameter;
}  // namespace sdk

namespace Velmoth::GameOps {

// Forwards events, user properties and screen names to Firebase Analytics, and keeps them
// in memory until the app host reports Firebase ready. What was queued reaches Firebase
// before anything sent later, in this order: events, then user properties, then screen
// views, each in the order they came. A queued event keeps a copy of its parameters as
// they were handed over. Parameters are typed as Firebase builds them: integers become
// 64-bit integers, reals doubles, anything else text (booleans "True"/"False", none the
// empty text), cut to its first 100 characters.
//
// Life cycle: made by the app host with itself and the Firebase stand-in, both of which
// outlive it; starts its flush routine on the host at once and stops it when it dies.
// Main thread only.
class FirebaseAnalyticsAgent : public IAnalyticsAgent {
 public:
  static constexpr const char* EVENT_LOYAL_USERS = "LoyalUsers";
  static constexpr const char* EVENT_CLICK_BANNER_AD = "ClickBannerAds";
  static constexpr const char* EVENT_CLICK_INTERSTITIAL_AD = "ClickInterstitialAds";
  static constexpr const char* EVENT_COMPLETE_REWARDED_AD = "CompleteRewardedAds";
  // Longest text parameter Firebase takes, in characters.
  static constexpr size_t MAX_STRING_PARAMETER_LENGTH = 100;

  struct EventData {
    std::string EventName;
    std::optional<AnalyticsParameters> Parameters;
  };
  struct UserProperty {
    std::string Name;
    std::string Value;
  };
  struct SceneData {
    std::string Name;
    std::string Class;
  };

  FirebaseAnalyticsAgent(IMainAppService& appService, sdk::FirebaseAnalytics& firebase);
  ~FirebaseAnalyticsAgent() override;
  FirebaseAnalyticsAgent(const FirebaseAnalyticsAgent&) = delete;
  FirebaseAnalyticsAgent& operator=(const FirebaseAnalyticsAgent&) = delete;

  bool IsUAAgent() const override { return false; }
  void LogSceneName(std::string_view sceneName, std::string_view sceneClass) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void LogEvent(std::string_view eventName) override;
  void LogEventWithParameters(std::string_view eventName,
                              const AnalyticsParameters& parameters) override;
  void LogRevenue(std::string_view, double, std::string_view, std::string_view,
                  std::string_view) override {}
  void LogLoyalUser() override;
  void LogShowBannerAd() override {}
  void LogShowInterstitialAd() override {}
  void LogBannerAdClicked(std::string_view, std::string_view) override {}
  void LogInterstitialAdClicked(std::string_view, std::string_view) override {}
  void LogCompleteRewardedAd(std::string_view, std::string_view) override {}
  void LogRewardedAdClicked(std::string_view, std::string_view) override {}

  // Firebase's parameters for `parameters`, in their order.
  static std::vector<sdk::AnalyticsParameter> ToFirebaseParameters(
      const AnalyticsParameters& parameters);

  size_t PendingCount() const {
    return _pendingEvents.size() + _pendingUserProperties.size() + _pendingSceneNames.size();
  }

 private:
  engine::Routine FlushRoutine();
  // True when calls may go straight to Firebase; sends whatever is still queued first, so
  // nothing sent later overtakes it.
  bool ReadyToSend();
  void Flush();

  std::vector<EventData> _pendingEvents;
  std::vector<UserProperty> _pendingUserProperties;
  std::vector<SceneData> _pendingSceneNames;
  IMainAppService& _appService;
  sdk::FirebaseAnalytics& _firebase;
  engine::RoutineHandle _flushRoutine;
};

}  // namespace Velmoth::GameOps
