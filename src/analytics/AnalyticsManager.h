#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/routine/Routine.h"
#include "src/analytics/AnalyticsParameters.h"
#include "src/analytics/IAnalyticsAgent.h"
#include "src/analytics/IAnalyticsDeviceInfo.h"
#include "src/services/IAppAnalytics.h"
#include "src/services/IMainAppService.h"

namespace engine {
class Preferences;
}  // namespace engine

namespace sdk {
class FirebaseAnalytics;
}  // namespace sdk

namespace Velmoth::GameOps {

// The one way the game reports to analytics back ends. Fans events out to its agents (all,
// or only those that are or are not user-acquisition agents), and keeps in the preferences
// store the counters behind its own lifecycle events: sessions with a time-out between
// background and foreground, days since the first start (retention), finished games,
// interstitial views, ads shown today and ad revenue in US dollars. Turns the host's ad
// callbacks into the "bi_ad_*" events and reports the player's user properties (device
// class, join date, app version, limited ad tracking, retained days) to Firebase.
//
// Stored numbers that do not parse (or lie past any calendar) are logged and count as 0: a
// first start at the Unix epoch, a background time that makes the next return a new
// session. The user-property report waits at most DURATION_ADVERTISING_ID_WAIT seconds
// (unscaled) for the advertising identifier and then reports without it; an answer that
// comes later still sets "LimitedAdTracking".
//
// It is what the host needs of analytics (IAppAnalytics): the host's analytics factory makes
// it, and the host owns it from then on.
//
// Life cycle: the app host makes the one instance at start-up with itself, the preferences
// store, the Firebase stand-in and the device information (all outlive it), adds its agents
// and calls Start once. Sessions, retention and daily resets then follow the host's pause,
// quit and date-change notifications. Its routines run on the host and stop when it dies.
// Main thread only; OnRequiredUserPropertiesReported may be subscribed from any thread.
class AnalyticsManager : public IAppAnalytics {
 public:
  // Preferences keys.
  static constexpr const char* KEY_SESSION_COUNT = "SESSION_COUNT";
  static constexpr const char* KEY_MATCH_COUNT = "MATCH_COUNT";
  static constexpr const char* KEY_DAY_MATCH_COUNT = "DAY_MATCH_COUNT";
  static constexpr const char* KEY_FIRST_OPEN_DATE = "FIRST_OPEN_DATE_APPSFLYER";
  static constexpr const char* KEY_LAST_OPEN_DATE = "LAST_OPEN_DATE";
  static constexpr const char* KEY_ENTER_BACKGROUND_START_TIME = "ENTER_BACKGROUND_START_TIME";
  static constexpr const char* KEY_VIEW_INTERSTITIAL_COUNT = "VIEW_INTERSTITIAL_COUNT";
  static constexpr const char* KEY_SHOW_BANNER_NUMBER_TODAY = "SHOW_BANNER_NUMBER_TODAY";
  static constexpr const char* KEY_SHOW_INTERSTITIAL_NUMBER_TODAY =
      "SHOW_INTERSTITIAL_NUMBER_TODAY";
  static constexpr const char* KEY_SHOW_REWARDED_NUMBER_TODAY = "SHOW_REWARDED_NUMBER_TODAY";
  static constexpr const char* KEY_BANNER_AD_CUM_VALUE_USD = "BANNER_AD_CUM_VALUE_USD";
  static constexpr const char* KEY_INTERSTITIAL_AD_CUM_VALUE_USD = "INTERSTITIAL_AD_CUM_VALUE_USD";
  static constexpr const char* KEY_REWARDED_AD_CUM_VALUE_USD = "REWARDED_AD_CUM_VALUE_USD";
  static constexpr const char* KEY_AD_CUM_SUM_VALUE_USD = "AD_CUM_SUM_VALUE_USD";
  static constexpr const char* KEY_USER_PROPERTY_JOINDATE = "USER_PROPERTY_JOIN_DATE";
  static constexpr const char* KEY_USER_PROPERTY_RETAINEDDAYS = "USER_PROPERTY_RETAINEDDAYS";
  static constexpr const char* KEY_USER_PROPERTY_VERSION = "USER_PROPERTY_VERSION";
  static constexpr const char* KEY_USER_PROPERTY_DEVICE_TYPE = "USER_PROPERTY_DEVICE_TYPE";
  // Declared for attribution sources; not read or written.
  static constexpr const char* KEY_APPSPFLYER_MEDIASOURCE = "APPSFLYER_MEDIASOURCE";
  static constexpr const char* KEY_ADJUST_MEDIASOURCE = "ADJUST_MEDIASOURCE";

  // Ad vocabulary.
  static constexpr const char* AD_PLATFORM_NONE = "none";
  static constexpr const char* AD_PLATFORM_ADMOB = "admob";
  static constexpr const char* AD_PLATFORM_MAX = "max";
  static constexpr const char* AD_FORMAT_BANNER = "banner";
  static constexpr const char* AD_FORMAT_INTER = "interstitial";
  static constexpr const char* AD_FORMAT_REWARDED = "rewarded";
  static constexpr const char* AD_PLACEMENT_EMPTY = "null";

  // User property names.
  static constexpr const char* USER_PROPERTY_JOIN_DATE = "JoinDate";
  static constexpr const char* USER_PROPERTY_MEDIASOURCE = "Mediasource";
  static constexpr const char* USER_PROPERTY_RETAINEDDAYS = "RetainedDays";
  static constexpr const char* USER_PROPERTY_VERSION = "Version";
  static constexpr const char* USER_PROPERTY_LAT = "LimitedAdTracking";
  static constexpr const char* USER_PROPERTY_DEVICE_TYPE = "Device";

  // Events; the formats take the numbers in order.
  static constexpr const char* EVENT_START_SESSION = "start_{}th_session";
  static constexpr const char* EVENT_RETAINED_USER_DAY = "retained_user_day_{}";
  static constexpr const char* EVENT_OPEN_2ND_SESSION_DAY = "open_2nd_session_d{}";
  static constexpr const char* EVENT_VIEW_INTERSTITIAL_DAY = "view_{}_inters_in_{}_days";
  static constexpr const char* EVENT_FINISHED_TUTORIAL = "finish_tutorial";
  static constexpr const char* EVENT_FINISH_1ST_GAME_D1 = "finish_1st_game_d1";
  static constexpr const char* EVENT_FINISH_2ND_GAME = "finish_2nd_game";
  static constexpr const char* EVENT_FINISH_3RD_GAME = "finish_3rd_game";
  static constexpr const char* EVENT_FINISH_5TH_GAME = "finish_5th_games";
  static constexpr const char* EVENT_FINISH_10TH_GAME = "finish_10th_games";
  static constexpr const char* EVENT_REVENUE = "in_app_purchase";
  static constexpr const char* EVENT_BI_BUSINESS = "bi_business_event";
  static constexpr const char* EVENT_BI_AD_IMPRESSION = "bi_ad_impression";
  static constexpr const char* EVENT_BI_AD_CLICK = "bi_ad_click";
  static constexpr const char* EVENT_BI_AD_VALUE = "bi_ad_value";
  static constexpr const char* EVENT_BI_AD_REQUEST_FAILED = "bi_ad_request_failed";

  // Longest wait for the advertising identifier in a user-property report, unscaled seconds.
  static constexpr float DURATION_ADVERTISING_ID_WAIT = 10.0f;

  // What was reported about the player.
  struct UserInfo {
    std::string JoinDate;
    // Never filled by this game.
    std::string Mediasource;
    int32_t RetainedDays = 0;
    std::string Version;
    bool LimitedAdTracking = false;
    std::string Device;

    void Clone(const UserInfo& other) { *this = other; }
  };

  // `durationSessionTimeout`: seconds in the background after which a return is a new
  // session (the app configuration's Analytics.duration_session_timeout).
  AnalyticsManager(int32_t durationSessionTimeout, IMainAppService& appService,
                   engine::Preferences& prefs, sdk::FirebaseAnalytics& firebase,
                   IAnalyticsDeviceInfo& device);
  ~AnalyticsManager() override;
  AnalyticsManager(const AnalyticsManager&) = delete;
  AnalyticsManager& operator=(const AnalyticsManager&) = delete;

  // Appends an agent; agents are reached in the order they were added.
  void AddAgent(std::unique_ptr<IAnalyticsAgent> agent);
  // First-open date, retention, session, then the user-property report.
  void Start() override;

  // Raised at the end of every user-property report. Any thread.
  engine::ListenerId SubscribeRequiredUserPropertiesReported(
      std::function<void()> listener) override;
  void UnSubscribeRequiredUserPropertiesReported(engine::ListenerId id);

  // To every agent when `allAgents`, otherwise to those that are no user-acquisition agent.
  void TrackEvent(std::string_view eventName, bool allAgents = false);
  void TrackEventWithParameters(std::string_view eventName, const AnalyticsParameters& parameters,
                                bool allAgents = false);
  // To the user-acquisition agents only.
  void TrackUAEvent(std::string_view eventName);
  void TrackUAEventWithParameters(std::string_view eventName,
                                  const AnalyticsParameters& parameters);
  // "in_app_purchase" to the user-acquisition agents.
  void LogRevenue(double value, std::string_view currency, std::string_view transactionId,
                  std::string_view productId);
  void SetUserProperty(std::string_view name, std::string_view value);
  void TrackSceneName(std::string_view sceneName, std::string_view sceneClass);

  void LogFinishedGameCount();
  void LogTutorialFinished();
  // "bi_business_event" and the revenue report of a store purchase. The store's order id in
  // `receipt` (a store receipt JSON) replaces `transactionId` when it can be read. An empty
  // `promoCode` is reported as "null".
  void LogBussinessEvent(std::string_view productName, std::string_view productId,
                         double localPrice, std::string_view currency, std::string_view receipt,
                         std::string_view transactionId, std::string_view screenName,
                         std::string_view promoCode = {});

  // Ad reports from the host. `adPlacement` is empty for none; values are in currency
  // units; `prevAdNumber` is the host's copy of that format's day counter. A negative
  // estimate is no estimate.
  void LogBIAdRequestFailed(std::string_view adPlatform, std::string_view adFormat,
                            std::string_view adUnitId, std::string_view errorMessage) override;
  void LogBIAdImpressionBanner(std::string_view adPlatform, std::string_view adPlacement,
                               std::string_view adUnitId, std::string_view adNetwork,
                               float MAXEstValueUSD) override;
  void LogBIAdClickBanner(std::string_view adPlatform, std::string_view adPlacement,
                          std::string_view adUnitId, std::string_view adNetwork) override;
  void LogBIAdValueBanner(std::string_view adPlatform, std::string_view adPlacement,
                          std::string_view adUnitId, std::string_view adNetwork,
                          float estimatedValue, std::string_view currency,
                          int32_t precisionType) override;
  void LogBIAdImpressionInterstitial(std::string_view adPlatform, std::string_view adPlacement,
                                     std::string_view adUnitId, std::string_view adNetwork,
                                     int32_t prevAdNumber, float MAXEstValueUSD) override;
  void LogBIAdClickInterstitial(std::string_view adPlatform, std::string_view adPlacement,
                                std::string_view adUnitId, std::string_view adNetwork,
                                int32_t prevAdNumber) override;
  void LogBIAdValueInterstitial(std::string_view adPlatform, std::string_view adPlacement,
                                std::string_view adUnitId, std::string_view adNetwork,
                                int32_t prevAdNumber, float estimatedValue,
                                std::string_view currency, int32_t precisionType) override;
  void LogBIAdImpressionRewarded(std::string_view adPlatform, std::string_view adPlacement,
                                 std::string_view adUnitId, std::string_view adNetwork,
                                 int32_t prevAdNumber, float MAXEstValueUSD) override;
  void LogBIAdClickRewarded(std::string_view adPlatform, std::string_view adPlacement,
                            std::string_view adUnitId, std::string_view adNetwork,
                            int32_t prevAdNumber) override;
  void LogBIAdValueRewarded(std::string_view adPlatform, std::string_view adPlacement,
                            std::string_view adUnitId, std::string_view adNetwork,
                            int32_t prevAdNumber, float estimatedValue, std::string_view currency,
                            int32_t precisionType) override;

  int32_t BannerAdNumber() const { return _bannerAdViewNumberToday; }
  int32_t InterstitialAdNumber() const { return _interstitialAdViewNumberToday; }
  int32_t RewardedAdNumber() const { return _rewardedAdViewNumberToday; }
  // The host's copies of the day's full-screen ad counts.
  int32_t InterstitialAdsViewedToday() const override { return InterstitialAdNumber(); }
  int32_t RewardedAdsViewedToday() const override { return RewardedAdNumber(); }
  int32_t RetainedDays() const { return _retainedDays; }
  engine::TimePoint FirstOpenDate() const { return _firstOpenDate; }
  const UserInfo& PlayerInfo() const { return _playerInfo; }
  int32_t MatchCount() const;
  int32_t SessionCount() const;
  int32_t DayMatchCount() const;
  int32_t InterstitialAdViewCount() const;
  float AdCumSumValueUSD() const { return _adCumSumValueUSD; }
  bool IsReportingUserProperties() const { return _reportUserPropertiesRoutine.IsRunning(); }

 private:
  struct AdIdWait;
  enum class AdFormat { Banner, Interstitial, Rewarded };

  // Lazy counters: read from the store once, written through when changed.
  int32_t LazyCounter(int32_t& field, const char* key) const;
  void SetCounter(int32_t& field, const char* key, int32_t value);
  void SetMatchCount(int32_t v) { SetCounter(_matchCount, KEY_MATCH_COUNT, v); }
  void SetSessionCount(int32_t v) { SetCounter(_sessionCount, KEY_SESSION_COUNT, v); }
  void SetDayMatchCount(int32_t v) { SetCounter(_dayMatchCount, KEY_DAY_MATCH_COUNT, v); }
  void SetInterstitialAdViewCount(int32_t v) {
    SetCounter(_interstitialAdViewCount, KEY_VIEW_INTERSTITIAL_COUNT, v);
  }
  int32_t ReadInt(const char* key, int32_t defaultValue) const;
  // Unix seconds stored as text under `key`; 0 (logged) when it does not parse.
  int64_t ReadUnixSeconds(const char* key, std::string_view defaultValue) const;
  void StoreNowInBackgroundKey();

  void CheckToUpdateNewDateData();
  void LogFirstOpenDate();
  void LogUserRetained();
  void LogSession();
  void LogViewInterstitialAd();
  void StartUserPropertiesReport();
  void OnAppPause(bool paused);
  void OnAppQuit();
  void OnAppDateChanged();

  engine::Routine ReportUserPropertiesRoutine();
  // The advertising-id wait of the running report: asked, answered or timed out.
  void RequestAdvertisingId();
  bool IsWaitingForAdvertisingId() const;
  void EndAdvertisingIdWait();
  engine::Routine RetainedDaysReportRoutine();
  void ReportDeviceClass();
  void ReportJoinDate();
  void ReportVersion();
  static engine::Routine AdvertisingIdTimeout(std::shared_ptr<AdIdWait> wait, float seconds);
  void OnAdvertisingId(const AdvertisingIdAnswer& answer);
  void KeepRoutine(engine::RoutineHandle handle);

  void LogAdImpression(AdFormat format, std::string_view adPlatform, std::string_view adPlacement,
                       std::string_view adUnitId, std::string_view adNetwork, int32_t prevAdNumber,
                       float MAXEstValueUSD);
  void LogAdClick(AdFormat format, std::string_view adPlatform, std::string_view adPlacement,
                  std::string_view adUnitId, std::string_view adNetwork, int32_t prevAdNumber);
  void LogAdValue(AdFormat format, std::string_view adPlatform, std::string_view adPlacement,
                  std::string_view adUnitId, std::string_view adNetwork, int32_t prevAdNumber,
                  float estimatedValue, std::string_view currency, int32_t precisionType);
  // The day's number of the format's ad: settled by the first report of an ad.
  int32_t SettleAdNumber(AdFormat format, int32_t prevAdNumber);
  void AddRevenue(AdFormat format, float value);
  static const char* FormatName(AdFormat format);
  int64_t NowUnixSeconds() const;
  double DaysSinceFirstOpen() const;

  engine::TimePoint _firstOpenDate{};
  int32_t _retainedDays = 0;
  int32_t _durationSessionTimeout;
  mutable int32_t _interstitialAdViewCount = -1;
  int32_t _bannerAdViewNumberToday = -1;
  int32_t _interstitialAdViewNumberToday = -1;
  int32_t _rewardedAdViewNumberToday = -1;
  float _bannerCumValueUSD = 0;
  float _interstitialCumValueUSD = 0;
  float _rewardedCumValueUSD = 0;
  float _adCumSumValueUSD = 0;
  std::vector<std::unique_ptr<IAnalyticsAgent>> _analyticsAgents;
  IMainAppService& _appService;
  engine::Preferences& _prefs;
  sdk::FirebaseAnalytics& _firebase;
  IAnalyticsDeviceInfo& _device;
  engine::RoutineHandle _reportUserPropertiesRoutine;
  std::shared_ptr<AdIdWait> _adIdWait;
  engine::RoutineHandle _adIdTimeout;
  // Every routine started on the host, so they can be stopped when the manager dies.
  std::vector<engine::RoutineHandle> _routines;
  UserInfo _playerInfo;
  engine::ConcurrentEvent<> _onRequiredUserPropertiesReported;
  mutable int32_t _matchCount = -1;
  mutable int32_t _sessionCount = -1;
  mutable int32_t _dayMatchCount = -1;
  engine::ListenerId _pauseListener = 0;
  engine::ListenerId _dateListener = 0;
  engine::ListenerId _quitListener = 0;
  // Cleared when the manager dies, so a late advertising-id answer finds no manager.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Velmoth::GameOps
