/*
 * Decides how simulated ad loads and shows turn out. The constructor reads rates, delays, ranges
 * and error lists from one settings section, with defaults to fall back on; afterwards NextLoad
 * and NextShow answer from outcomes queued by ScriptLoad and ScriptShow, and use random draws or
 * the configured default once a queue is empty. One mutex guards the queues, the last shown ads
 * and the metrics callback, while delayed work goes through Post to the dispatcher.
 */
#include "sdk/ads/AdNetwork.h"

#include "engine/core/Log.h"

namespace sdk {

using json = nlohmann::json;

namespace {

constexpr int64_t kMaxMs = 10 * 60 * 1000;

// Read in both directions: the constructor turns the "show" setting into an outcome and ToString
// turns an outcome into its name, so an outcome left out here cannot be configured and prints as
// "unknown".
const std::pair<const char*, ShowOutcome> kShowNames[] = {
    {"watch", ShowOutcome::Watch},
    {"close_early", ShowOutcome::CloseEarly},
    {"fail_to_show", ShowOutcome::FailToShow},
    {"never_close", ShowOutcome::NeverClose},
    {"reward_after_close", ShowOutcome::RewardAfterClose},
    {"duplicate_close", ShowOutcome::DuplicateClose},
    {"duplicate_reward", ShowOutcome::DuplicateReward},
};

}  // namespace

const char* ToString(ShowOutcome outcome) {
  for (const auto& [name, value] : kShowNames)
    if (value == outcome) return name;
  return "unknown";
}

AdNetwork::AdNetwork(const SdkSettings& settings, SdkLog& log)
    : _log(log), _random(settings.Seed(), kSdkName) {
  SdkSection s = settings.Section(kSdkName);
  _initializeAfterMs = s.Integer("initialize_after_ms", 100, 0, kMaxMs);
  _initializeNever = s.Text("initialize", "success") == "never";
  _loadLatency = ReadRange(s, "load_latency_ms", _loadLatency, kMaxMs);
  _fillRate = s.Number("fill_rate", 1, 0, 1);
  _networkErrorRate = s.Number("network_error_rate", 0, 0, 1);
  _showDurationMs = s.Integer("show_duration_ms", 5000, 0, kMaxMs);
  _paidAfterMs = s.Integer("paid_after_ms", 300, 0, kMaxMs);
  _paidRate = s.Number("paid_rate", 1, 0, 1);
  _lateRewardMs = s.Integer("late_reward_ms", 300, 0, kMaxMs);
  _bannerRefreshMs = s.Integer("banner_refresh_ms", 60000, 0, kMaxMs);
  _paidMicros = ReadRange(s, "paid_micros", _paidMicros, 1000000000);
  _reward.Type = s.Text("reward_type", "coins");
  _reward.Amount = s.Number("reward_amount", 10, 0, 1e9);
  const json& adapters = s.Raw("adapters");
  if (adapters.is_array())
    for (const json& a : adapters)
      if (a.is_string()) _adapters.push_back(a.get<std::string>());
  // DrawAdapter picks an index from 0 to size - 1, so the list must hold at least one entry; the
  // same goes for _noFillErrors in NextLoad.
  if (_adapters.empty()) _adapters.push_back("com.google.ads.mediation.admob.AdMobAdapter");
  const json& failures = s.Raw("failure_codes");
  if (failures.is_array()) {
    for (const json& f : failures) {
      if (f.is_array() && f.size() == 2 && f[0].is_number_integer() && f[1].is_string()) {
        _noFillErrors.emplace_back(f[0].get<int32_t>(), f[1].get<std::string>());
      } else {
        engine::Log::Warning(
            "sdk settings: {}.failure_codes entries are [code, message]; {} is left out", kSdkName,
            f.dump());
      }
    }
  }
  if (_noFillErrors.empty()) _noFillErrors.emplace_back(3, "No fill.");
  const std::string show = s.Text("show", "watch");
  bool known = false;
  // Without a match _defaultShow keeps the Watch it was initialized with.
  for (const auto& [name, value] : kShowNames)
    if (show == name) _defaultShow = value, known = true;
  if (!known)
    engine::Log::Warning("sdk settings: {}.show \"{}\" is not a known outcome; watch is used",
                         kSdkName, show);
}

// The body runs before any member is destroyed, so the dispatcher is shut down while the queues
// and the mutex still exist.
AdNetwork::~AdNetwork() {
  _dispatcher.Shutdown();
}

// Accepts one number or a [min, max] pair: 250 becomes {250, 250}, while [600, 100] is logged and
// gives the fallback. A null value gives the fallback without a warning. Limits are checked as
// doubles before the conversion, which then cuts off fractions, so 2.7 becomes 2.
AdNetwork::Range AdNetwork::ReadRange(const SdkSection& s, std::string_view key, Range fallback,
                                      int64_t max) {
  const json& raw = s.Raw(key);
  if (raw.is_null()) return fallback;
  auto ok = [max](const json& v) {
    return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= static_cast<double>(max);
  };
  if (ok(raw)) return {raw.get<int64_t>(), raw.get<int64_t>()};
  if (raw.is_array() && raw.size() == 2 && ok(raw[0]) && ok(raw[1]) &&
      raw[0].get<double>() <= raw[1].get<double>())
    return {raw[0].get<int64_t>(), raw[1].get<int64_t>()};
  engine::Log::Warning(
      "sdk settings: {}.{} must be a number in [0, {}] or [min, max]; the "
      "default is used",
      kSdkName, key, max);
  return fallback;
}

void AdNetwork::Log(std::string_view record, json data) {
  _log.Write(kSdkName, record, std::move(data));
}

void AdNetwork::Post(std::function<void()> task, int64_t ms) {
  _dispatcher.Post(std::move(task), std::chrono::milliseconds(ms));
}

void AdNetwork::ScriptLoad(AdFormat format, LoadOutcome outcome) {
  std::lock_guard lock(_mutex);
  _loadScript[static_cast<int>(format)].push_back(std::move(outcome));
}

void AdNetwork::ScriptShow(AdFormat format, ShowOutcome outcome) {
  std::lock_guard lock(_mutex);
  _showScript[static_cast<int>(format)].push_back(outcome);
}

// Scripted outcomes go first, in the order queued, and are used up one per load. A negative
// latency or a fill without an adapter is completed by a draw.
LoadOutcome AdNetwork::NextLoad(AdFormat format) {
  {
    std::lock_guard lock(_mutex);
    auto& script = _loadScript[static_cast<int>(format)];
    if (!script.empty()) {
      LoadOutcome next = std::move(script.front());
      script.pop_front();
      // _mutex is held here and is not recursive, so DrawLatency and DrawAdapter must not lock it.
      if (next.LatencyMs < 0) next.LatencyMs = DrawLatency();
      if (next.What == LoadOutcome::Kind::Fill && next.Adapter.empty())
        next.Adapter = DrawAdapter();
      return next;
    }
  }
  LoadOutcome drawn;
  drawn.LatencyMs = DrawLatency();
  // The fill rate is tried after the network error draw has missed, so it applies to the remaining
  // loads.
  if (_random.Chance(_networkErrorRate)) {
    drawn = LoadOutcome::Failure(2, "Network error.", drawn.LatencyMs);
  } else if (!_random.Chance(_fillRate)) {
    const auto& [code, message] = _noFillErrors[static_cast<size_t>(
        _random.Between(0, static_cast<int64_t>(_noFillErrors.size()) - 1))];
    drawn = LoadOutcome::Failure(code, message, drawn.LatencyMs);
  } else {
    drawn.Adapter = DrawAdapter();
  }
  return drawn;
}

ShowOutcome AdNetwork::NextShow(AdFormat format) {
  std::lock_guard lock(_mutex);
  auto& script = _showScript[static_cast<int>(format)];
  if (script.empty()) return _defaultShow;
  ShowOutcome next = script.front();
  script.pop_front();
  return next;
}

std::string AdNetwork::DrawAdapter() {
  return _adapters[static_cast<size_t>(
      _random.Between(0, static_cast<int64_t>(_adapters.size()) - 1))];
}

AdValue AdNetwork::DrawValue() {
  return AdValue{_random.Between(_paidMicros.Min, _paidMicros.Max), "USD", 1};
}

int64_t AdNetwork::DrawLatency() {
  return _random.Between(_loadLatency.Min, _loadLatency.Max);
}

void AdNetwork::RememberShown(AdFormat format, std::weak_ptr<FullscreenAd> ad) {
  std::lock_guard lock(_mutex);
  _lastShown[static_cast<int>(format)] = std::move(ad);
}

// Null when no ad of this format has been remembered or the last one has since been destroyed, as
// the network holds it weakly.
std::shared_ptr<FullscreenAd> AdNetwork::LastShown(AdFormat format) const {
  std::lock_guard lock(_mutex);
  return _lastShown[static_cast<int>(format)].lock();
}

void AdNetwork::SetDisplayMetrics(std::function<DisplayMetrics()> metrics) {
  std::lock_guard lock(_mutex);
  _metrics = std::move(metrics);
}

DisplayMetrics AdNetwork::Metrics() const {
  // The callback is copied under the lock and called after its release, so a callback that calls
  // back into this class cannot deadlock on _mutex.
  std::function<DisplayMetrics()> metrics;
  {
    std::lock_guard lock(_mutex);
    metrics = _metrics;
  }
  return metrics ? metrics() : DisplayMetrics{};
}

}  // namespace sdk
