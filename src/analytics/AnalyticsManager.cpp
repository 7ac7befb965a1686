/*
 * Turns app lifecycle, match, purchase and ad reports into events for the registered agents and
 * user properties for Firebase. Counters, revenue totals and dates are kept in preferences and
 * mirrored in fields, so a change has to reach both. Start sets the first-open date, from which
 * retention and early-session events are measured; a pause stores the time by which the next
 * resume decides whether a new session began. User properties are sent by a routine that waits for
 * Firebase and then for the advertising id or its time-out. Ad reports of the three formats meet
 * in LogAdImpression, LogAdClick and LogAdValue.
 */
#include "src/analytics/AnalyticsManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "sdk/firebase/FirebaseAnalytics.h"

namespace Velmoth::GameOps {
namespace {

using namespace std::chrono;

// The last second of the year 9999: stored times beyond it cannot be a date of this game
// and would overflow the clock's time points.
constexpr int64_t kLatestUnixSeconds = 253402300799;

// Days since the first open on which LogUserRetained sends its event; day 2, for one, sends
// nothing.
constexpr int kRetentionDays[] = {1, 3, 7, 14, 21, 28, 30};

// The date is local or UTC according to the time passed in: callers add the local offset
// themselves or use LocalNow. floor, unlike a truncating cast, also puts times before 1970 on the
// right day.
year_month_day DateOf(engine::TimePoint t) {
  return year_month_day(floor<days>(t));
}

std::string ToLower(std::string_view text) {
  std::string out(text);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The string member `name` of the JSON object in `text`, or empty.
std::string StringMember(std::string_view text, const char* name) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object, so the
  // next line returns empty for it.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return {};
  const auto it = json.find(name);
  if (it == json.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// The store's order id inside a receipt: {"Payload": "{\"json\": \"{\\\"orderId\\\": ...}\"}"}.
std::string OrderIdOf(std::string_view receipt) {
  // Payload and json are themselves JSON texts stored as strings, so each has to be parsed again.
  // The first member that is missing or not a string ends the search with an empty id.
  const std::string payload = StringMember(receipt, "Payload");
  if (payload.empty()) return {};
  const std::string purchase = StringMember(payload, "json");
  if (purchase.empty()) return {};
  return StringMember(purchase, "orderId");
}

}  // namespace

// The state shared by a user-property report and the advertising-id answer and time-out.
struct AnalyticsManager::AdIdWait {
  // Set by the first answer, even one that comes after the time-out; further answers are then
  // ignored.
  bool Answered = false;
  // Ends only the report's waiting. It does not stop a late answer from being handled.
  bool TimedOut = false;
};

AnalyticsManager::AnalyticsManager(int32_t durationSessionTimeout, IMainAppService& appService,
                                   engine::Preferences& prefs, sdk::FirebaseAnalytics& firebase,
                                   IAnalyticsDeviceInfo& device)
    : _durationSessionTimeout(durationSessionTimeout),
      _appService(appService),
      _prefs(prefs),
      _firebase(firebase),
      _device(device) {
  // The three listeners capture this, so their ids are kept for the destructor to unsubscribe.
  _pauseListener = _appService.SubscribeAppPause([this](bool paused) { OnAppPause(paused); });
  _dateListener = _appService.SubscribeAppDateChanged([this] { OnAppDateChanged(); });
  _quitListener = _appService.SubscribeAppQuit([this] { OnAppQuit(); });
  // Comes before the reads below, so on a new day they find the per-day numbers already set back
  // to 0.
  CheckToUpdateNewDateData();
  _bannerCumValueUSD = _prefs.GetFloat(KEY_BANNER_AD_CUM_VALUE_USD, 0);
  _interstitialCumValueUSD = _prefs.GetFloat(KEY_INTERSTITIAL_AD_CUM_VALUE_USD, 0);
  _rewardedCumValueUSD = _prefs.GetFloat(KEY_REWARDED_AD_CUM_VALUE_USD, 0);
  _adCumSumValueUSD = _prefs.GetFloat(KEY_AD_CUM_SUM_VALUE_USD, 0);
  _bannerAdViewNumberToday = ReadInt(KEY_SHOW_BANNER_NUMBER_TODAY, 0);
  _interstitialAdViewNumberToday = ReadInt(KEY_SHOW_INTERSTITIAL_NUMBER_TODAY, 0);
  _rewardedAdViewNumberToday = ReadInt(KEY_SHOW_REWARDED_NUMBER_TODAY, 0);
}

// The flag goes down first: the advertising-id callback shares it and checks it before touching
// the manager, so an answer that comes after this point does nothing.
AnalyticsManager::~AnalyticsManager() {
  *_alive = false;
  _appService.UnSubscribeAppPause(_pauseListener);
  _appService.UnSubscribeAppDateChanged(_dateListener);
  _appService.UnSubscribeAppQuit(_quitListener);
  // These routines use this, so any that still runs is stopped before the members are destroyed.
  for (const auto& routine : _routines)
    if (routine.IsRunning()) _appService.StopRoutine(routine);
}

// A null agent is ignored. Nothing is replayed, so an agent gets only what is tracked after it was
// added; add agents before Start if they are to see its events.
void AnalyticsManager::AddAgent(std::unique_ptr<IAnalyticsAgent> agent) {
  if (agent) _analyticsAgents.push_back(std::move(agent));
}

engine::ListenerId AnalyticsManager::SubscribeRequiredUserPropertiesReported(
    std::function<void()> listener) {
  return _onRequiredUserPropertiesReported.Subscribe(std::move(listener));
}

void AnalyticsManager::UnSubscribeRequiredUserPropertiesReported(engine::ListenerId id) {
  _onRequiredUserPropertiesReported.Unsubscribe(id);
}

// --- stored values ---

int32_t AnalyticsManager::ReadInt(const char* key, int32_t defaultValue) const {
  // With default 0, a stored 0 reads 0 both times, while a value of another type reads 0 and then
  // 1 and is logged.
  const int32_t value = _prefs.GetInt(key, defaultValue);
  // A value of another type reads as the default either way; two defaults tell it apart.
  if (value == defaultValue && _prefs.HasKey(key) &&
      _prefs.GetInt(key, defaultValue + 1) == defaultValue + 1)
    engine::Log::Warning("[Analytics] {} holds no integer; taken as {}", key, defaultValue);
  return value;
}

// Reads a time that was stored as decimal text. A text that fails gives 0, which later code takes
// as the start of 1970.
int64_t AnalyticsManager::ReadUnixSeconds(const char* key, std::string_view defaultValue) const {
  const std::string text = _prefs.GetString(key, defaultValue);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: for "12x" the parser stops at the x, so end falls short and
  // the value is refused. An empty text fails with an error code. The range is checked on both
  // sides, since the value is later turned into a time point.
  if (error != std::errc() || end != text.data() + text.size() || value > kLatestUnixSeconds ||
      value < -kLatestUnixSeconds) {
    engine::Log::Warning("[Analytics] {} holds \"{}\", not a time in Unix seconds; taken as 0", key,
                         text);
    return 0;
  }
  return value;
}

// -1 marks a field not read yet: the first call loads it from preferences and later calls return
// the field. The const getters below fill their fields this way, which is why those fields must be
// mutable.
int32_t AnalyticsManager::LazyCounter(int32_t& field, const char* key) const {
  if (field == -1) field = ReadInt(key, 0);
  return field;
}

// Goes through LazyCounter so that the comparison is with the stored number and not with the -1
// mark. An unchanged value costs no write and no save.
void AnalyticsManager::SetCounter(int32_t& field, const char* key, int32_t value) {
  if (LazyCounter(field, key) == value) return;
  field = value;
  _prefs.SetInt(key, value);
  _prefs.SaveOrKeepPending();
}

int32_t AnalyticsManager::MatchCount() const {
  return LazyCounter(_matchCount, KEY_MATCH_COUNT);
}
int32_t AnalyticsManager::SessionCount() const {
  return LazyCounter(_sessionCount, KEY_SESSION_COUNT);
}
int32_t AnalyticsManager::DayMatchCount() const {
  return LazyCounter(_dayMatchCount, KEY_DAY_MATCH_COUNT);
}
int32_t AnalyticsManager::InterstitialAdViewCount() const {
  return LazyCounter(_interstitialAdViewCount, KEY_VIEW_INTERSTITIAL_COUNT);
}

int64_t AnalyticsManager::NowUnixSeconds() const {
  return duration_cast<seconds>(engine::Clock::UtcNow().time_since_epoch()).count();
}

// Elapsed time in days of 86400 seconds, with a fraction: 36 hours give 1.5. LogUserRetained
// counts calendar days instead, so the two can differ. Needs _firstOpenDate, which Start sets.
double AnalyticsManager::DaysSinceFirstOpen() const {
  return duration<double>(engine::Clock::UtcNow() - _firstOpenDate).count() / 86400.0;
}

// Written as text in the form that ReadUnixSeconds parses; LogSession reads it on the next resume
// or start.
void AnalyticsManager::StoreNowInBackgroundKey() {
  _prefs.SetString(KEY_ENTER_BACKGROUND_START_TIME, std::to_string(NowUnixSeconds()));
  _prefs.SaveOrKeepPending();
}

// --- forwarding ---

void AnalyticsManager::TrackEvent(std::string_view eventName, bool allAgents) {
  // Without allAgents the agents that answer true to IsUAAgent are left out, so an event meant for
  // them as well must ask for it.
  for (const auto& agent : _analyticsAgents)
    if (allAgents || !agent->IsUAAgent()) agent->LogEvent(eventName);
}

void AnalyticsManager::TrackEventWithParameters(std::string_view eventName,
                                                const AnalyticsParameters& parameters,
                                                bool allAgents) {
  for (const auto& agent : _analyticsAgents)
    if (allAgents || !agent->IsUAAgent()) agent->LogEventWithParameters(eventName, parameters);
}

// The opposite choice to TrackEvent without allAgents: only agents with IsUAAgent get the event,
// and the others never see it.
void AnalyticsManager::TrackUAEvent(std::string_view eventName) {
  for (const auto& agent : _analyticsAgents)
    if (agent->IsUAAgent()) agent->LogEvent(eventName);
}

void AnalyticsManager::TrackUAEventWithParameters(std::string_view eventName,
                                                  const AnalyticsParameters& parameters) {
  for (const auto& agent : _analyticsAgents)
    if (agent->IsUAAgent()) agent->LogEventWithParameters(eventName, parameters);
}

// Purchase revenue goes to the IsUAAgent agents alone; the others learn of a purchase from the
// event that LogBussinessEvent sends.
void AnalyticsManager::LogRevenue(double value, std::string_view currency,
                                  std::string_view transactionId, std::string_view productId) {
  for (const auto& agent : _analyticsAgents)
    if (agent->IsUAAgent())
      agent->LogRevenue(EVENT_REVENUE, value, currency, transactionId, productId);
}

void AnalyticsManager::SetUserProperty(std::string_view name, std::string_view value) {
  for (const auto& agent : _analyticsAgents) agent->SetUserProperty(name, value);
}

void AnalyticsManager::TrackSceneName(std::string_view sceneName, std::string_view sceneClass) {
  for (const auto& agent : _analyticsAgents) agent->LogSceneName(sceneName, sceneClass);
}

// --- lifecycle ---

void AnalyticsManager::CheckToUpdateNewDateData() {
  // The per-day counters turn over at local midnight, while LogUserRetained counts UTC days.
  const year_month_day today = DateOf(engine::Clock::LocalNow());
  // Day without padding, month with two digits, then the year: 5 March 2024 gives "5032024". The
  // text is compared only for equality, so a clock set back to an earlier date also starts a new
  // day. Changing the format would reset the counters once for each player.
  const std::string text =
      fmt::format("{}{:02}{}", static_cast<unsigned>(today.day()),
                  static_cast<unsigned>(today.month()), static_cast<int>(today.year()));
  if (text == _prefs.GetString(KEY_LAST_OPEN_DATE, "")) return;
  _prefs.SetString(KEY_LAST_OPEN_DATE, text);
  _prefs.SetInt(KEY_SHOW_BANNER_NUMBER_TODAY, 0);
  _prefs.SetInt(KEY_SHOW_INTERSTITIAL_NUMBER_TODAY, 0);
  _prefs.SetInt(KEY_SHOW_REWARDED_NUMBER_TODAY, 0);
  // The fields are zeroed together with the stored values; otherwise the next ad would continue
  // the numbers of the day before and write them back.
  _bannerAdViewNumberToday = 0;
  _interstitialAdViewNumberToday = 0;
  _rewardedAdViewNumberToday = 0;
  SetDayMatchCount(0);
  _prefs.SaveOrKeepPending();
}

// The order matters: LogFirstOpenDate sets _firstOpenDate, which the retained days and the
// second-session check are measured from. LogSession starts the property report when it counts a
// new session, hence the check before starting it here; when the old session goes on, this line is
// what starts it.
void AnalyticsManager::Start() {
  LogFirstOpenDate();
  LogUserRetained();
  LogSession();
  if (!_reportUserPropertiesRoutine.IsRunning()) StartUserPropertiesReport();
}

void AnalyticsManager::LogFirstOpenDate() {
  // An empty or missing date means the first run. It is written once and not changed here
  // afterwards, so the later measurements share one starting point.
  if (_prefs.GetString(KEY_FIRST_OPEN_DATE, "").empty()) {
    const engine::TimePoint now = engine::Clock::UtcNow();
    _prefs.SetString(KEY_FIRST_OPEN_DATE,
                     std::to_string(duration_cast<seconds>(now.time_since_epoch()).count()));
    _prefs.SaveOrKeepPending();
    _firstOpenDate = now;
    return;
  }
  _firstOpenDate = engine::TimePoint(seconds(ReadUnixSeconds(KEY_FIRST_OPEN_DATE, "")));
}

void AnalyticsManager::LogUserRetained() {
  // Both dates are UTC calendar days, so the count rises at UTC midnight and not 24 hours after
  // the first open: a first open at 23:00 is at day 1 two hours later.
  const auto today = sys_days(DateOf(engine::Clock::UtcNow()));
  const auto firstDay = sys_days(DateOf(_firstOpenDate));
  // Negative when the clock is set back before the first open; no retention day matches then, and
  // RetainedDaysReportRoutine sends nothing for it.
  _retainedDays = static_cast<int32_t>((today - firstDay).count());
  _playerInfo.RetainedDays = _retainedDays;
  if (std::find(std::begin(kRetentionDays), std::end(kRetentionDays), _retainedDays) ==
      std::end(kRetentionDays))
    return;
  const std::string eventName = fmt::format(EVENT_RETAINED_USER_DAY, _retainedDays);
  // The event's name doubles as the preference key that marks it as sent. Several starts or date
  // changes on day 7 thus send the day 7 event once.
  if (ReadInt(eventName.c_str(), 0) != 0) return;
  _prefs.SetInt(eventName, 1);
  _prefs.SaveOrKeepPending();
  TrackUAEvent(eventName);
}

void AnalyticsManager::LogSession() {
  // With nothing stored the time is 0, far in the past, so a first run counts as a new session.
  const int64_t background = ReadUnixSeconds(KEY_ENTER_BACKGROUND_START_TIME, "0");
  // A return within the time-out continues the old session: nothing is counted and no report is
  // started. The stored time is that of the last pause or quit.
  if (NowUnixSeconds() - background < _durationSessionTimeout) return;
  SetSessionCount(SessionCount() + 1);
  const int32_t session = SessionCount();
  // The count was raised above, so this is true in one session only, the third.
  if (session == 3)
    for (const auto& agent : _analyticsAgents) agent->LogLoyalUser();
  if (session <= 29) {
    if (session == 2) {
      // Whole seconds since the first open; the limits below are two and three days. A second
      // session after 30 hours (108000 s) sends the events for day 1 and day 2, one after 60 hours
      // (216000 s) only day 2, and one after 80 hours neither.
      const int64_t since =
          duration_cast<seconds>(engine::Clock::UtcNow() - _firstOpenDate).count();
      if (since < 172800) {
        TrackUAEvent(fmt::format(EVENT_OPEN_2ND_SESSION_DAY, 1));
        TrackUAEvent(fmt::format(EVENT_OPEN_2ND_SESSION_DAY, 2));
      } else if (since < 259200) {
        TrackUAEvent(fmt::format(EVENT_OPEN_2ND_SESSION_DAY, 2));
      }
    }
    if (session == 10 || session == 15 || session == 20)
      TrackEvent(fmt::format(EVENT_START_SESSION, session), true);
  }
  // A report in progress is left alone: a second one would replace _adIdWait, on which the first
  // is waiting.
  if (!_reportUserPropertiesRoutine.IsRunning()) StartUserPropertiesReport();
}

void AnalyticsManager::OnAppPause(bool paused) {
  if (paused) {
    StoreNowInBackgroundKey();
    return;
  }
  // The date check runs on each resume, even a short one, since midnight may have passed while the
  // app was paused; LogSession may find that the same session goes on.
  CheckToUpdateNewDateData();
  LogSession();
}

void AnalyticsManager::OnAppQuit() {
  // A quit is stamped like a pause, so a restart within the time-out continues the session.
  StoreNowInBackgroundKey();
}

void AnalyticsManager::OnAppDateChanged() {
  // Must come before the routine below is started, because that routine compares and sends the
  // _retainedDays computed here.
  LogUserRetained();
  CheckToUpdateNewDateData();
  KeepRoutine(_appService.StartRoutine(RetainedDaysReportRoutine()));
}

void AnalyticsManager::LogFinishedGameCount() {
  // Both counters are raised before the switch, so its cases number the match just finished: case
  // 1 is the player's first.
  SetDayMatchCount(DayMatchCount() + 1);
  SetMatchCount(MatchCount() + 1);
  switch (MatchCount()) {
    case 1:
      // Sent only if the first match ends within 24 hours of the first open; a later one sends
      // nothing, as the count does not return to 1.
      if (DaysSinceFirstOpen() <= 1.0) TrackUAEvent(EVENT_FINISH_1ST_GAME_D1);
      break;
    case 2:
      TrackUAEvent(EVENT_FINISH_2ND_GAME);
      break;
    case 3:
      TrackEvent(EVENT_FINISH_3RD_GAME, true);
      break;
    case 5:
      TrackEvent(EVENT_FINISH_5TH_GAME, true);
      break;
    case 10:
      TrackEvent(EVENT_FINISH_10TH_GAME, true);
      break;
    default:
      break;
  }
}

void AnalyticsManager::LogTutorialFinished() {
  TrackUAEvent(EVENT_FINISHED_TUTORIAL);
}

void AnalyticsManager::LogViewInterstitialAd() {
  // This count runs over the whole life of the stored preferences, unlike the per-day ad number in
  // LogAdImpression.
  SetInterstitialAdViewCount(InterstitialAdViewCount() + 1);
  const int32_t count = InterstitialAdViewCount();
  const double days = DaysSinceFirstOpen();
  // Each event hangs on the exact view that reaches the count. If the 30th view comes on day 4 its
  // event is never sent, yet the 50th can still send its own up to day 7.
  if (count == 30 && days <= 3)
    TrackUAEvent(fmt::format(EVENT_VIEW_INTERSTITIAL_DAY, 30, 3));
  else if (count == 50 && days <= 7)
    TrackUAEvent(fmt::format(EVENT_VIEW_INTERSTITIAL_DAY, 50, 7));
  else if (count == 75 && days <= 14)
    TrackUAEvent(fmt::format(EVENT_VIEW_INTERSTITIAL_DAY, 75, 14));
}

void AnalyticsManager::LogBussinessEvent(std::string_view productName, std::string_view productId,
                                         double localPrice, std::string_view currency,
                                         std::string_view receipt, std::string_view transactionId,
                                         std::string_view screenName, std::string_view promoCode) {
  // The order id inside the receipt is preferred; the caller's transactionId serves only when the
  // receipt yields none. The event and the revenue below carry the same id, so the two can be
  // matched.
  std::string transaction = OrderIdOf(receipt);
  if (transaction.empty()) transaction = std::string(transactionId);
  const AnalyticsParameters parameters = {
      {"currency", std::string(currency)},
      {"product_name", std::string(productName)},
      {"quantity", int32_t{1}},
      {"product_id", std::string(productId)},
      {"value", localPrice},
      {"price", localPrice},
      {"transaction_id", transaction},
      {"event_source_screen_class", std::string(screenName)},
      {"promo_code", promoCode.empty() ? std::string(AD_PLACEMENT_EMPTY) : std::string(promoCode)},
  };
  TrackEventWithParameters(EVENT_BI_BUSINESS, parameters);
  LogRevenue(localPrice, currency, transaction, productId);
}

// --- user properties ---

void AnalyticsManager::KeepRoutine(engine::RoutineHandle handle) {
  // Ended handles are dropped here, so the list does not grow with each date change and report. A
  // new handle that has already ended is not kept. The destructor stops what is left in the list.
  std::erase_if(_routines, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  if (handle.IsRunning()) _routines.push_back(std::move(handle));
}

// The handle is held twice: in the field, to tell whether a report is running, and in the list,
// for the destructor.
void AnalyticsManager::StartUserPropertiesReport() {
  _reportUserPropertiesRoutine = _appService.StartRoutine(ReportUserPropertiesRoutine());
  KeepRoutine(_reportUserPropertiesRoutine);
}

namespace {

// "Phone_392_850": the class by the diagonal in inches, then the short and long side in
// density-independent pixels; empty when the metrics cannot describe a screen.
std::string DeviceClass(const DisplayMetrics& m) {
  // Written as !(x > 0) so that NaN is refused too, which x <= 0 would let through. It also keeps
  // the divisions below away from zero.
  if (!(m.Density > 0) || !(m.Xdpi > 0) || !(m.Ydpi > 0) || m.WidthPixels <= 0 ||
      m.HeightPixels <= 0)
    return {};
  // The two axes can differ in dots per inch, so each side is turned into inches on its own. 1080
  // by 2340 pixels at 400 dpi are 2.7 by 5.85 inches, a diagonal of about 6.44.
  const double width = m.WidthPixels / static_cast<double>(m.Xdpi);
  const double height = m.HeightPixels / static_cast<double>(m.Ydpi);
  const double diagonal = std::sqrt(width * width + height * height);
  // Taking the smaller and the larger side makes the text the same in portrait and landscape. The
  // casts cut fractions off: at density 2.75, 1080 pixels give 392 and 2340 give 850.
  const int shortSide =
      static_cast<int>(std::min(m.HeightPixels, m.WidthPixels) / static_cast<double>(m.Density));
  const int longSide =
      static_cast<int>(std::max(m.HeightPixels, m.WidthPixels) / static_cast<double>(m.Density));
  // A diagonal of exactly 6.5 inches is already a "Tablet".
  return fmt::format("{}_{}_{}", diagonal < 6.5 ? "Phone" : "Tablet", shortSide, longSide);
}

}  // namespace

// Works only on the wait it was given and shares its ownership, so the flag it sets still exists
// even if the manager has dropped its own pointer.
engine::Routine AnalyticsManager::AdvertisingIdTimeout(std::shared_ptr<AdIdWait> wait,
                                                       float seconds) {
  co_await engine::RealtimeSeconds(seconds);
  wait->TimedOut = true;
}

void AnalyticsManager::OnAdvertisingId(const AdvertisingIdAnswer& answer) {
  // Tracking counts as limited unless it is enabled, no error came and the id is not empty. An
  // answer with TrackingEnabled but an empty id is therefore reported as "True".
  const bool limited =
      !(answer.TrackingEnabled && answer.Error.empty() && !answer.AdvertisingId.empty());
  _firebase.SetUserProperty(USER_PROPERTY_LAT, limited ? "True" : "False");
  _playerInfo.LimitedAdTracking = limited;
}

// The routines keep no locals across their waits beyond those made before the first one,
// so stopping them at any wait destroys only what was built.
engine::Routine AnalyticsManager::ReportUserPropertiesRoutine() {
  // Nothing is reported before Firebase is ready, and this wait has no time-out. The wait uses
  // this, which holds because the destructor stops the routine.
  co_await engine::Until([this] { return _appService.IsFirebaseReady(); });
  ReportDeviceClass();
  RequestAdvertisingId();
  while (IsWaitingForAdvertisingId()) co_await engine::NextFrame();
  // Reached by an answer or by the time-out, whichever comes first, so a silent device delays the
  // remaining properties but does not block them.
  EndAdvertisingIdWait();
  ReportJoinDate();
  ReportVersion();
  co_await RetainedDaysReportRoutine();
  // Emptied before the listeners run, so a listener that leads to a new report finds none in
  // progress. By then _playerInfo holds the device class, join date and version.
  _reportUserPropertiesRoutine = {};
  _onRequiredUserPropertiesReported.Invoke();
}

void AnalyticsManager::ReportDeviceClass() {
  // Once a class is stored it is neither computed nor sent again. Without metrics, or with
  // unusable ones, nothing is stored and the next report tries again.
  if (_prefs.GetString(KEY_USER_PROPERTY_DEVICE_TYPE, "").empty()) {
    const auto metrics = _device.CurrentDisplayMetrics();
    const std::string device = metrics ? DeviceClass(*metrics) : std::string();
    if (!device.empty()) {
      _firebase.SetUserProperty(USER_PROPERTY_DEVICE_TYPE, device);
      _prefs.SetString(KEY_USER_PROPERTY_DEVICE_TYPE, device);
      _prefs.SaveOrKeepPending();
    } else if (metrics) {
      engine::Log::Warning("[Analytics] display metrics describe no screen; no device class");
    }
  }
  // Read back from preferences, so it is right both when the class was sent just now and when an
  // earlier run sent it; empty when none is known yet.
  _playerInfo.Device = _prefs.GetString(KEY_USER_PROPERTY_DEVICE_TYPE, "");
}

void AnalyticsManager::RequestAdvertisingId() {
  // A new wait for each request: an answer to an earlier report marks its own wait and cannot end
  // this one.
  auto wait = std::make_shared<AdIdWait>();
  _adIdWait = wait;
  _device.RequestAdvertisingIdentifier(
      [this, wait, alive = _alive](const AdvertisingIdAnswer& answer) {
        // alive is tested first because this may be gone by now; the lambda owns its copies of
        // alive and wait, so both can still be read.
        if (!*alive || wait->Answered) return;
        wait->Answered = true;
        // An answer after the report gave up still tells Firebase.
        OnAdvertisingId(answer);
      });
  // The device may answer inside the call above; no time-out is needed then.
  if (wait->Answered) return;
  _adIdTimeout = _appService.StartRoutine(AdvertisingIdTimeout(wait, DURATION_ADVERTISING_ID_WAIT));
  KeepRoutine(_adIdTimeout);
}

// False as well when there is no wait at all, so the report's loop cannot hang on a missing one.
bool AnalyticsManager::IsWaitingForAdvertisingId() const {
  return _adIdWait && !_adIdWait->Answered && !_adIdWait->TimedOut;
}

void AnalyticsManager::EndAdvertisingIdWait() {
  // After an answer the timer is still running and is stopped here; after a time-out it has
  // already ended.
  if (_adIdTimeout.IsRunning()) _appService.StopRoutine(_adIdTimeout);
  _adIdTimeout = {};
  if (_adIdWait && !_adIdWait->Answered)
    engine::Log::Warning(
        "[Analytics] no advertising identifier after {} s; user properties reported without "
        "LimitedAdTracking",
        DURATION_ADVERTISING_ID_WAIT);
  // Only the manager's share is released. The request's callback keeps its own, which is how a
  // late answer can still be recorded.
  _adIdWait.reset();
}

void AnalyticsManager::ReportJoinDate() {
  if (_prefs.GetString(KEY_USER_PROPERTY_JOINDATE, "").empty()) {
    // The first open is kept in UTC and moved by the present local offset: 23:30 UTC on 4 March
    // 2024 at +2 hours gives "20240305". The text is then stored, so a later change of time zone
    // does not alter it.
    const year_month_day local = DateOf(_firstOpenDate + engine::Clock::LocalOffset());
    const std::string joinDate =
        fmt::format("{:04}{:02}{:02}", static_cast<int>(local.year()),
                    static_cast<unsigned>(local.month()), static_cast<unsigned>(local.day()));
    _firebase.SetUserProperty(USER_PROPERTY_JOIN_DATE, joinDate);
    _prefs.SetString(KEY_USER_PROPERTY_JOINDATE, joinDate);
    _prefs.SaveOrKeepPending();
  }
  _playerInfo.JoinDate = _prefs.GetString(KEY_USER_PROPERTY_JOINDATE, "");
}

void AnalyticsManager::ReportVersion() {
  const std::string version = _device.AppVersion();
  // Sent on the first run and after a change of version; otherwise the stored text matches and
  // Firebase is not called.
  if (_prefs.GetString(KEY_USER_PROPERTY_VERSION, "") != version) {
    _firebase.SetUserProperty(USER_PROPERTY_VERSION, version);
    _prefs.SetString(KEY_USER_PROPERTY_VERSION, version);
    _prefs.SaveOrKeepPending();
  }
  _playerInfo.Version = _prefs.GetString(KEY_USER_PROPERTY_VERSION, "");
}

engine::Routine AnalyticsManager::RetainedDaysReportRoutine() {
  // The default -1 differs from day 0, so a first run goes on and stores its 0. A day already
  // stored ends the routine here, which lets both the report and a date change start it freely.
  if (ReadInt(KEY_USER_PROPERTY_RETAINEDDAYS, -1) == _retainedDays) co_return;
  // A copy, because _retainedDays can change while the routine waits for Firebase; the number sent
  // is then the one that was stored.
  const int32_t days = _retainedDays;
  _prefs.SetInt(KEY_USER_PROPERTY_RETAINEDDAYS, days);
  _prefs.SaveOrKeepPending();
  // The day of the first open is stored but not sent, and neither is a negative count.
  if (days <= 0) co_return;
  while (!_appService.IsFirebaseReady()) co_await engine::NextFrame();
  _firebase.SetUserProperty(USER_PROPERTY_RETAINEDDAYS, std::to_string(days));
}

// --- ads ---

const char* AnalyticsManager::FormatName(AdFormat format) {
  // Rewarded leaves the switch for the final return, which also gives a value outside the enum a
  // name.
  switch (format) {
    case AdFormat::Banner:
      return AD_FORMAT_BANNER;
    case AdFormat::Interstitial:
      return AD_FORMAT_INTER;
    case AdFormat::Rewarded:
      break;
  }
  return AD_FORMAT_REWARDED;
}

// Gives all reports of one ad the same number, whichever comes first. With the counter at 4 and
// prevAdNumber 4, the first report raises it to 5; the next, still passing 4, finds 5 and returns
// it unchanged. Only for interstitial and rewarded ads: a banner would fall to the rewarded
// counter, so callers treat banners apart. At INT32_MAX the counter stays where it is.
int32_t AnalyticsManager::SettleAdNumber(AdFormat format, int32_t prevAdNumber) {
  int32_t& counter = format == AdFormat::Interstitial ? _interstitialAdViewNumberToday
                                                      : _rewardedAdViewNumberToday;
  // Only the first report of an ad finds the host's copy equal to the counter.
  if (prevAdNumber == counter && counter < INT32_MAX) counter = prevAdNumber + 1;
  return counter;
}

// Adds to the format's own total and to the one over all formats. The values are set but not saved
// here; both callers save afterwards, so one save covers all their writes.
void AnalyticsManager::AddRevenue(AdFormat format, float value) {
  switch (format) {
    case AdFormat::Banner:
      _bannerCumValueUSD += value;
      _prefs.SetFloat(KEY_BANNER_AD_CUM_VALUE_USD, _bannerCumValueUSD);
      break;
    case AdFormat::Interstitial:
      _interstitialCumValueUSD += value;
      _prefs.SetFloat(KEY_INTERSTITIAL_AD_CUM_VALUE_USD, _interstitialCumValueUSD);
      break;
    case AdFormat::Rewarded:
      _rewardedCumValueUSD += value;
      _prefs.SetFloat(KEY_REWARDED_AD_CUM_VALUE_USD, _rewardedCumValueUSD);
      break;
  }
  _adCumSumValueUSD += value;
  _prefs.SetFloat(KEY_AD_CUM_SUM_VALUE_USD, _adCumSumValueUSD);
}

void AnalyticsManager::LogAdImpression(AdFormat format, std::string_view adPlatform,
                                       std::string_view adPlacement, std::string_view adUnitId,
                                       std::string_view adNetwork, int32_t prevAdNumber,
                                       float MAXEstValueUSD) {
  int32_t number = 0;
  if (format == AdFormat::Banner) {
    // A banner has no number from the host: each impression takes the next one, and clicks and
    // paid values that follow reuse it.
    if (_bannerAdViewNumberToday < INT32_MAX) ++_bannerAdViewNumberToday;
    number = _bannerAdViewNumberToday;
    _prefs.SetInt(KEY_SHOW_BANNER_NUMBER_TODAY, number);
  } else {
    number = SettleAdNumber(format, prevAdNumber);
    _prefs.SetInt(format == AdFormat::Interstitial ? KEY_SHOW_INTERSTITIAL_NUMBER_TODAY
                                                   : KEY_SHOW_REWARDED_NUMBER_TODAY,
                  number);
  }
  // A negative value means that there is no estimate: the totals stay as they are and the two
  // value parameters are left out. An estimate of 0 is still reported.
  const bool estimated = MAXEstValueUSD >= 0;
  // Added before the parameters are built, so cum_value_usd includes this ad: a total of 0.50 and
  // an estimate of 0.02 report 0.52.
  if (estimated) AddRevenue(format, MAXEstValueUSD);
  _prefs.SaveOrKeepPending();

  AnalyticsParameters parameters = {
      {"ad_platform", std::string(adPlatform)},
      {"ad_format", std::string(FormatName(format))},
      {"ad_platform_unit_id", std::string(adUnitId)},
      {"ad_source", std::string(adNetwork)},
      {"ad_number", number},
      {"ad_placement", std::string(adPlacement)},
  };
  if (estimated) {
    parameters.emplace_back("est_value_usd", MAXEstValueUSD);
    parameters.emplace_back("cum_value_usd", _adCumSumValueUSD);
  }
  TrackEventWithParameters(EVENT_BI_AD_IMPRESSION, parameters);

  for (const auto& agent : _analyticsAgents) {
    if (format == AdFormat::Banner)
      agent->LogShowBannerAd();
    else if (format == AdFormat::Interstitial)
      agent->LogShowInterstitialAd();
    else
      agent->LogCompleteRewardedAd(adUnitId, adNetwork);
  }
  // Only interstitials have view milestones. Called once for each impression, as every call raises
  // the lifetime count.
  if (format == AdFormat::Interstitial) LogViewInterstitialAd();
}

void AnalyticsManager::LogAdClick(AdFormat format, std::string_view adPlatform,
                                  std::string_view adPlacement, std::string_view adUnitId,
                                  std::string_view adNetwork, int32_t prevAdNumber) {
  // A banner click takes the number of the latest banner impression and raises nothing. For the
  // other formats a click that comes before the impression settles the number, and the impression
  // then finds it.
  const int32_t number =
      format == AdFormat::Banner ? _bannerAdViewNumberToday : SettleAdNumber(format, prevAdNumber);
  TrackEventWithParameters(EVENT_BI_AD_CLICK, {
                                                  {"ad_platform", std::string(adPlatform)},
                                                  {"ad_format", std::string(FormatName(format))},
                                                  {"ad_platform_unit_id", std::string(adUnitId)},
                                                  {"ad_source", std::string(adNetwork)},
                                                  {"ad_number", number},
                                                  {"ad_placement", std::string(adPlacement)},
                                              });
  for (const auto& agent : _analyticsAgents) {
    if (format == AdFormat::Banner)
      agent->LogBannerAdClicked(adUnitId, adNetwork);
    else if (format == AdFormat::Interstitial)
      agent->LogInterstitialAdClicked(adUnitId, adNetwork);
    else
      agent->LogRewardedAdClicked(adUnitId, adNetwork);
  }
}

void AnalyticsManager::LogAdValue(AdFormat format, std::string_view adPlatform,
                                  std::string_view adPlacement, std::string_view adUnitId,
                                  std::string_view adNetwork, int32_t prevAdNumber,
                                  float estimatedValue, std::string_view currency,
                                  int32_t precisionType) {
  const int32_t number =
      format == AdFormat::Banner ? _bannerAdViewNumberToday : SettleAdNumber(format, prevAdNumber);
  // The currency's case is ignored, so "USD" and "usd" both count.
  const bool usd = ToLower(currency) == "usd";
  // Amounts in other currencies are not converted: they stay out of the totals, and the event
  // carries them in estimated_value with cum_value_usd unchanged and no est_value_usd.
  if (usd) {
    AddRevenue(format, estimatedValue);
    _prefs.SaveOrKeepPending();
  }
  AnalyticsParameters parameters = {
      {"ad_platform", std::string(adPlatform)},
      {"ad_format", std::string(FormatName(format))},
      {"ad_platform_unit_id", std::string(adUnitId)},
      {"ad_source", std::string(adNetwork)},
      {"ad_number", number},
      {"estimated_value", estimatedValue},
      {"est_value_currency", std::string(currency)},
      {"precision_type", precisionType},
      {"cum_value_usd", _adCumSumValueUSD},
      {"ad_placement", std::string(adPlacement)},
  };
  if (usd) parameters.emplace_back("est_value_usd", estimatedValue);
  TrackEventWithParameters(EVENT_BI_AD_VALUE, parameters);
}

void AnalyticsManager::LogBIAdRequestFailed(std::string_view adPlatform, std::string_view adFormat,
                                            std::string_view adUnitId,
                                            std::string_view errorMessage) {
  // No ad was shown, so the event carries no ad number and no counter moves. The format comes as
  // text here, not as an AdFormat.
  TrackEventWithParameters(EVENT_BI_AD_REQUEST_FAILED,
                           {
                               {"ad_platform", std::string(adPlatform)},
                               {"ad_format", std::string(adFormat)},
                               {"ad_platform_unit_id", std::string(adUnitId)},
                               {"error_message", std::string(errorMessage)},
                           });
}

void AnalyticsManager::LogBIAdImpressionBanner(std::string_view adPlatform,
                                               std::string_view adPlacement,
                                               std::string_view adUnitId,
                                               std::string_view adNetwork, float MAXEstValueUSD) {
  // The 0 fills the place of prevAdNumber, which the banner path does not read; the click and
  // value calls for banners do the same.
  LogAdImpression(AdFormat::Banner, adPlatform, adPlacement, adUnitId, adNetwork, 0,
                  MAXEstValueUSD);
}

void AnalyticsManager::LogBIAdClickBanner(std::string_view adPlatform, std::string_view adPlacement,
                                          std::string_view adUnitId, std::string_view adNetwork) {
  LogAdClick(AdFormat::Banner, adPlatform, adPlacement, adUnitId, adNetwork, 0);
}

void AnalyticsManager::LogBIAdValueBanner(std::string_view adPlatform, std::string_view adPlacement,
                                          std::string_view adUnitId, std::string_view adNetwork,
                                          float estimatedValue, std::string_view currency,
                                          int32_t precisionType) {
  LogAdValue(AdFormat::Banner, adPlatform, adPlacement, adUnitId, adNetwork, 0, estimatedValue,
             currency, precisionType);
}

void AnalyticsManager::LogBIAdImpressionInterstitial(std::string_view adPlatform,
                                                     std::string_view adPlacement,
                                                     std::string_view adUnitId,
                                                     std::string_view adNetwork,
                                                     int32_t prevAdNumber, float MAXEstValueUSD) {
  // prevAdNumber is the host's copy of today's number from before this ad. The host must pass the
  // same value in the ad's click and value reports, or they may raise the counter again.
  LogAdImpression(AdFormat::Interstitial, adPlatform, adPlacement, adUnitId, adNetwork,
                  prevAdNumber, MAXEstValueUSD);
}

void AnalyticsManager::LogBIAdClickInterstitial(std::string_view adPlatform,
                                                std::string_view adPlacement,
                                                std::string_view adUnitId,
                                                std::string_view adNetwork, int32_t prevAdNumber) {
  LogAdClick(AdFormat::Interstitial, adPlatform, adPlacement, adUnitId, adNetwork, prevAdNumber);
}

void AnalyticsManager::LogBIAdValueInterstitial(std::string_view adPlatform,
                                                std::string_view adPlacement,
                                                std::string_view adUnitId,
                                                std::string_view adNetwork, int32_t prevAdNumber,
                                                float estimatedValue, std::string_view currency,
                                                int32_t precisionType) {
  // The paid value may come before or after the impression; SettleAdNumber gives both the same
  // number as long as prevAdNumber is the same.
  LogAdValue(AdFormat::Interstitial, adPlatform, adPlacement, adUnitId, adNetwork, prevAdNumber,
             estimatedValue, currency, precisionType);
}

void AnalyticsManager::LogBIAdImpressionRewarded(std::string_view adPlatform,
                                                 std::string_view adPlacement,
                                                 std::string_view adUnitId,
                                                 std::string_view adNetwork, int32_t prevAdNumber,
                                                 float MAXEstValueUSD) {
  // Rewarded ads are numbered on their own: an interstitial shown in between does not move their
  // counter.
  LogAdImpression(AdFormat::Rewarded, adPlatform, adPlacement, adUnitId, adNetwork, prevAdNumber,
                  MAXEstValueUSD);
}

void AnalyticsManager::LogBIAdClickRewarded(std::string_view adPlatform,
                                            std::string_view adPlacement, std::string_view adUnitId,
                                            std::string_view adNetwork, int32_t prevAdNumber) {
  LogAdClick(AdFormat::Rewarded, adPlatform, adPlacement, adUnitId, adNetwork, prevAdNumber);
}

void AnalyticsManager::LogBIAdValueRewarded(std::string_view adPlatform,
                                            std::string_view adPlacement, std::string_view adUnitId,
                                            std::string_view adNetwork, int32_t prevAdNumber,
                                            float estimatedValue, std::string_view currency,
                                            int32_t precisionType) {
  // precisionType is passed through to the event unchanged and plays no part in the totals.
  LogAdValue(AdFormat::Rewarded, adPlatform, adPlacement, adUnitId, adNetwork, prevAdNumber,
             estimatedValue, currency, precisionType);
}

}  // namespace Velmoth::GameOps
