/*
 * Plays a remote-config service with local settings for its source, delays and failures.
 * FetchAsync decides an outcome at the call; later Answer, on the worker, reads the source and
 * fills _fetched. ActivateAsync copies that into _active and saves it, and LoadActive starts the
 * next run from the saved file. GetValue looks in _active, then in _defaults, and the typed
 * getters convert the text it finds. _mutex guards the values and fetch state, but is released
 * before SDK log writes, source reads and callbacks, so a callback can call the getters.
 */
#include "sdk/firebase/FirebaseRemoteConfig.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "engine/core/Clock.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "sdk/common/SdkStateFile.h"
#include "sdk/firebase/FileRemoteConfigSource.h"

namespace sdk {
namespace {

using nlohmann::json;

constexpr const char* kSection = "firebase_remote_config";
constexpr int64_t kMaxLatencyMs = 10 * 60 * 1000;

// Folds ASCII letters only, whatever the locale: 'T' (84) becomes 't' (116). Other bytes must
// match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The result is a view into the caller's text and lives no longer than it. Line breaks are not
// trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The service's own readings of its texts.
std::optional<bool> ToBoolean(std::string_view text) {
  // The whole word has to match: " Yes " reads as true, while "2" or an empty text gives nullopt,
  // which Typed treats as a refused value.
  text = Trim(text);
  for (std::string_view t : {"1", "true", "t", "yes", "y", "on"})
    if (EqualsIgnoringCase(text, t)) return true;
  for (std::string_view f : {"0", "false", "f", "no", "n", "off"})
    if (EqualsIgnoringCase(text, f)) return false;
  return std::nullopt;
}

std::optional<int64_t> ToLong(std::string_view text) {
  text = Trim(text);
  // std::from_chars accepts a minus but no leading plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "12abc" stops at 'a' and "12.0" at the point.
  // 9223372036854775808, one above the largest int64_t, fails through ec.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ToDouble(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // std::from_chars would also read "inf" and "nan"; the character filter refuses them beforehand.
  // A text such as "1-2" passes the filter but fails the end check below.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
      return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Defaults stay typed in _defaults and become text only on lookup, in forms the converters above
// can read back: true becomes "true", and 0.1 becomes "0.1", where std::to_string would give
// "0.100000".
std::string DefaultText(const RemoteDefault& value) {
  struct Visitor {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return fmt::format("{}", d); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

// Keeps the original type for the log, so a default of 5 shows as a number and "5" as a string.
json DefaultJson(const RemoteDefault& value) {
  return std::visit([](const auto& v) { return json(v); }, value);
}

// Values of a fetched answer: a JSON object of key -> value, or {"entries": {...}}. Every
// value becomes the text the service would keep.
engine::Result<std::map<std::string, std::string, std::less<>>> ParseValues(
    const std::string& text) {
  using Values = std::map<std::string, std::string, std::less<>>;
  if (engine::JsonNestingDepth(text) > engine::MaxJsonDepth)
    return engine::Result<Values>::Fail("the answer nests too deeply");
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return engine::Result<Values>::Fail("the answer is not JSON");
  // Unwraps only when "entries" is itself an object; in {"entries": 5} it is an ordinary key with
  // the text "5". The json assignment takes its argument by value, so the child is moved out
  // before the old root is released.
  if (root.is_object() && root.contains("entries") && root["entries"].is_object())
    root = std::move(root["entries"]);
  if (!root.is_object()) return engine::Result<Values>::Fail("the answer is not a JSON object");
  Values values;
  for (auto& [key, value] : root.items()) {
    // Strings are taken bare, because dump would add quotes. The rest become compact JSON text: 10
    // gives "10", and [1, 2] gives "[1,2]".
    if (value.is_string())
      values[key] = value.get<std::string>();
    else if (value.is_boolean())
      values[key] = value.get<bool>() ? "true" : "false";
    else if (value.is_number_integer() || value.is_number_float() || value.is_structured())
      values[key] = value.dump(-1, ' ', false, json::error_handler_t::replace);
    // null: the key has no remote value, so its default stays in force.
  }
  return values;
}

json ValuesJson(const std::map<std::string, std::string, std::less<>>& values) {
  // Starts as an explicit object, so an empty map is written as {} and not null, which LoadActive
  // would reject as damaged.
  json out = json::object();
  for (const auto& [k, v] : values) out[k] = v;
  return out;
}

}  // namespace

FirebaseRemoteConfig::FirebaseRemoteConfig(const SdkSettings& settings, SdkLog& log,
                                           std::filesystem::path dataFolder, HttpSourceFactory http)
    : _log(log), _dataFolder(std::move(dataFolder)), _random(settings.Seed(), kSdkName) {
  // Configure has to run before LoadActive, which reads _persist.
  Configure(settings);
  SdkSection s = settings.Section(kSection);
  const std::string source = s.Text("source", "file");
  if (source == "file") {
    std::filesystem::path file = s.Text("file", "remote_config.json");
    // A relative path is taken from the data folder. The member is used here because the parameter
    // has already been moved from.
    _source =
        std::make_unique<FileRemoteConfigSource>(file.is_absolute() ? file : _dataFolder / file);
  } else if (source == "http") {
    const std::string url = s.Text("url", "");
    if (url.empty())
      engine::Log::Error("remote_config: source \"http\" without a \"url\"; every fetch fails");
    else if (!http)
      engine::Log::Error("remote_config: source \"http\" but no web transport; every fetch fails");
    else
      _source = http(url);
  } else if (source != "none") {
    engine::Log::Warning("remote_config: unknown source \"{}\"; every fetch fails", source);
  }
  // _source may still be null here, after a "none" or a refused setting. The object remains
  // usable: saved values and defaults can be read, and a fetch that needs the source ends in an
  // error.
  LoadActive();
  _log.Write(kSdkName, "created",
             {{"source", _source ? _source->Describe() : "none"}, {"activated", _active.size()}});
}

FirebaseRemoteConfig::FirebaseRemoteConfig(const SdkSettings& settings, SdkLog& log,
                                           std::filesystem::path dataFolder,
                                           std::unique_ptr<IRemoteConfigSource> source)
    : _log(log),
      _dataFolder(std::move(dataFolder)),
      _source(std::move(source)),
      _random(settings.Seed(), kSdkName) {
  // The settings' "source", "file" and "url" are not consulted here; the given source takes their
  // place and may be null.
  Configure(settings);
  LoadActive();
  _log.Write(kSdkName, "created",
             {{"source", _source ? _source->Describe() : "none"}, {"activated", _active.size()}});
}

FirebaseRemoteConfig::~FirebaseRemoteConfig() {
  // A Read may be in progress on the worker, so the source is told to cancel before the dispatcher
  // is shut down.
  if (_source) _source->Cancel();
  _dispatcher.Shutdown();
}

void FirebaseRemoteConfig::Configure(const SdkSettings& settings) {
  SdkSection s = settings.Section(kSection);
  // Accepts one number or an ordered pair: 300 becomes {300, 300} and [50, 400] becomes {50, 400}.
  // [400, 50] is refused with a warning, and the fallback, the member's initial value, stays.
  auto latency = [&](std::string_view key, Latency fallback) {
    const json& raw = s.Raw(key);
    if (raw.is_null()) return fallback;
    // Compared as double, so negative and oversized numbers are refused before the conversion to
    // int64_t, which cuts 50.9 to 50.
    auto inRange = [](const json& v) {
      return v.is_number() && v.get<double>() >= 0 && v.get<double>() <= kMaxLatencyMs;
    };
    if (inRange(raw)) return Latency{raw.get<int64_t>(), raw.get<int64_t>()};
    if (raw.is_array() && raw.size() == 2 && inRange(raw[0]) && inRange(raw[1]) &&
        raw[0].get<double>() <= raw[1].get<double>())
      return Latency{raw[0].get<int64_t>(), raw[1].get<int64_t>()};
    engine::Log::Warning(
        "sdk settings: {}.{} must be milliseconds in [0, {}] or [min, max]; the default is used",
        kSection, key, kMaxLatencyMs);
    return fallback;
  };
  _fetchLatency = latency("fetch_latency_ms", _fetchLatency);
  _defaultsLatency = latency("defaults_latency_ms", _defaultsLatency);
  _activateLatency = latency("activate_latency_ms", _activateLatency);
  _failureRate = s.Number("failure_rate", 0, 0, 1);
  _pendingRate = s.Number("pending_rate", 0, 0, 1);
  _throttleMax = s.Integer("throttle_max_fetches", 5, 0, 1000000);
  _throttleWindowS = s.Integer("throttle_window_s", 3600, 1, 7 * 24 * 3600);
  _persist = s.Flag("persist", true);
  const json& script = s.Raw("script");
  if (script.is_array()) {
    for (const json& step : script) {
      // A step that is not a string becomes an empty name and ends in the warning below. Skipped
      // steps take no place in the script, so the following ones move up.
      std::string name = step.is_string() ? step.get<std::string>() : "";
      if (name == "success")
        _script.push_back(Outcome::Success);
      else if (name == "error")
        _script.push_back(Outcome::Error);
      else if (name == "throttled")
        _script.push_back(Outcome::Throttled);
      else if (name == "pending")
        _script.push_back(Outcome::Pending);
      else
        engine::Log::Warning(
            "sdk settings: {}.script step {} is not one of success, error, "
            "throttled, pending; skipped",
            kSection, step.dump(-1, ' ', false, json::error_handler_t::replace));
    }
  } else if (!script.is_null()) {
    engine::Log::Warning("sdk settings: {}.script is not a list; ignored", kSection);
  }
}

uint64_t FirebaseRemoteConfig::NowMs() const {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                engine::Clock::UtcNow().time_since_epoch())
                .count();
  // A clock before 1970 gives 0, since a negative count cast to unsigned would become a huge time.
  // In _fetchedTime, 0 also means that nothing has been fetched.
  return ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

// Each call draws its own delay, so a later call may be answered first: an activation drawing 50
// ms overtakes a fetch drawing 400 ms and finds nothing new. A caller that needs the order should
// activate from the fetch's callback.
std::chrono::milliseconds FirebaseRemoteConfig::Draw(const Latency& latency) {
  return std::chrono::milliseconds(_random.Between(latency.Min, latency.Max));
}

// Call with _mutex held. Script steps are used up one per fetch that reaches this point; the rates
// count only once the script is empty.
FirebaseRemoteConfig::Outcome FirebaseRemoteConfig::NextOutcomeLocked() {
  if (!_script.empty()) {
    Outcome next = _script.front();
    _script.pop_front();
    return next;
  }
  if (_random.Chance(_failureRate)) return Outcome::Error;
  // Reached only when the failure draw did not hit: with both rates at 0.5, about half the fetches
  // fail, a quarter stay pending and a quarter succeed.
  if (_random.Chance(_pendingRate)) return Outcome::Pending;
  return Outcome::Success;
}

void FirebaseRemoteConfig::SetDefaultsAsync(std::map<std::string, RemoteDefault> defaults,
                                            Done done) {
  // The log's copy is built first, because defaults is moved away below.
  json shown = json::object();
  for (const auto& [k, v] : defaults) shown[k] = DefaultJson(v);
  _log.Write(kSdkName, "set_defaults", {{"defaults", shown}});
  // The lambda is not mutable, so its captures are const; through the shared pointer it can still
  // move the values out of the map.
  auto shared = std::make_shared<std::map<std::string, RemoteDefault>>(std::move(defaults));
  _dispatcher.Post(
      [this, shared, done = std::move(done)] {
        {
          std::lock_guard lock(_mutex);
          // Merges into the existing defaults: a repeated key is overwritten, and keys not named
          // here stay. Only the values are moved out, so the size logged below is still right.
          for (auto& [k, v] : *shared) _defaults[k] = std::move(v);
        }
        _log.Write(kSdkName, "set_defaults_answer", {{"count", shared->size()}});
        if (done) done();
      },
      Draw(_defaultsLatency));
}

void FirebaseRemoteConfig::FetchAsync(uint64_t cacheExpirationSeconds, Done done) {
  const uint64_t now = NowMs();
  Outcome outcome = Outcome::Success;
  bool cached = false;
  {
    std::lock_guard lock(_mutex);
    const uint64_t expiryMs = cacheExpirationSeconds * 1000;
    // With a fetch at 10000 ms and an expiry of 5 s, a call at 14999 is served from the cache and
    // one at 15000 is not; an expiry of 0 skips the cache. The test now >= _fetchedTime keeps the
    // unsigned subtraction from wrapping when the clock has been set back.
    if (_fetchedTime > 0 && now >= _fetchedTime && now - _fetchedTime < expiryMs) {
      cached = true;
    } else {
      const uint64_t windowMs = static_cast<uint64_t>(_throttleWindowS) * 1000;
      // Times are appended in call order, so expired ones are dropped from the front. What remains
      // are the fetches of the current sliding window.
      while (!_serverFetches.empty() && _serverFetches.front() + windowMs <= now)
        _serverFetches.pop_front();
      // A maximum of 0 turns the limit off. With 5 fetches per 3600 s, a sixth within the hour is
      // throttled; it is not added to the list, so retrying does not lengthen the wait, and it
      // uses no script step.
      if (_throttleMax > 0 && _serverFetches.size() >= static_cast<size_t>(_throttleMax)) {
        outcome = Outcome::Throttled;
      } else {
        // Counted before the outcome is known, so failed and pending fetches use up the allowance
        // too.
        _serverFetches.push_back(now);
        outcome = NextOutcomeLocked();
      }
    }
  }
  _log.Write(kSdkName, "fetch",
             {{"cache_expiration_s", cacheExpirationSeconds}, {"from_cache", cached}});
  _dispatcher.Post([this, outcome, cached,
                    done = std::move(done)]() mutable { Answer(outcome, cached, std::move(done)); },
                   Draw(_fetchLatency));
}

// Runs on the worker after the drawn delay. Cached, throttled and pending answers, and errors
// already decided in FetchAsync, do not touch the source.
void FirebaseRemoteConfig::Answer(Outcome outcome, bool cached, Done done) {
  std::string error;
  Values values;
  if (outcome == Outcome::Success && !cached) {
    if (!_source) {
      error = "no source of remote values";
    } else {
      // Read without _mutex, so a slow source does not hold up the getters.
      auto text = _source->Read();
      if (!text) {
        error = text.ErrorMessage();
      } else if (auto parsed = ParseValues(*text); !parsed) {
        error = fmt::format("{}: {}", _source->Describe(), parsed.ErrorMessage());
      } else {
        values = std::move(parsed).Value();
      }
    }
    // A source that fails, or text that does not parse, turns the planned success into an error
    // before any state is changed.
    if (!error.empty()) outcome = Outcome::Error;
  }
  // Taken again, because the delay and the read have passed since the call; the cache's age counts
  // from the answer.
  const uint64_t now = NowMs();
  json record = json::object();
  {
    std::lock_guard lock(_mutex);
    switch (outcome) {
      case Outcome::Success:
        // A cached answer leaves _fetched and its time alone, so repeated calls cannot extend the
        // cache's life.
        if (!cached) {
          _fetched = std::move(values);
          _hasFetched = true;
          _fetchedTime = now;
        }
        _info.FetchTime = _fetchedTime;
        _info.Status = LastFetchStatus::Success;
        _info.FailureReason = FetchFailureReason::Invalid;
        // After a restart or an activation nothing is waiting in _fetched, so the record shows the
        // active values instead.
        record["values"] = ValuesJson(_hasFetched ? _fetched : _active);
        break;
      // _fetched and _hasFetched are left as they are: values from an earlier successful fetch can
      // still be activated after a failure.
      case Outcome::Error:
        _info.Status = LastFetchStatus::Failure;
        _info.FailureReason = FetchFailureReason::Error;
        break;
      case Outcome::Throttled:
        _info.Status = LastFetchStatus::Failure;
        _info.FailureReason = FetchFailureReason::Throttled;
        // The moment the oldest counted fetch leaves the window: 1000000 ms plus 3600 s gives
        // 4600000 ms. A scripted throttle is itself in the list, so without earlier fetches the
        // wait runs from its own call.
        _info.ThrottledEndTime = (_serverFetches.empty() ? now : _serverFetches.front()) +
                                 static_cast<uint64_t>(_throttleWindowS) * 1000;
        record["throttled_end_time"] = _info.ThrottledEndTime;
        break;
      case Outcome::Pending:
        _info.Status = LastFetchStatus::Pending;
        _info.FailureReason = FetchFailureReason::Invalid;
        break;
    }
    record["status"] = ToString(_info.Status);
    record["reason"] = ToString(_info.FailureReason);
    record["from_cache"] = cached;
    record["fetch_time"] = _info.FetchTime;
  }
  if (!error.empty()) {
    record["error"] = error;
    engine::Log::Warning("remote_config: fetch failed: {}", error);
  }
  _log.Write(kSdkName, "fetch_answer", std::move(record));
  // Called for each outcome, including Pending and Throttled, and without a result; the caller
  // learns it from GetInfo.
  if (done) done();
}

void FirebaseRemoteConfig::ActivateAsync(ActivateDone done) {
  _log.Write(kSdkName, "activate");
  _dispatcher.Post(
      [this, done = std::move(done)] {
        bool activated = false;
        {
          std::lock_guard lock(_mutex);
          // Each fetched set is activated once: a second activation without a new fetch in between
          // answers false and writes no file.
          if (_hasFetched) {
            _active = _fetched;
            _activeFetchTime = _fetchedTime;
            _hasFetched = false;
            activated = true;
            // Saved while _mutex is held, so the file matches _active, and activations cannot
            // write it at the same time.
            SaveActiveLocked();
          }
        }
        _log.Write(kSdkName, "activate_answer", {{"activated", activated}});
        if (done) done(activated);
      },
      Draw(_activateLatency));
}

ConfigInfo FirebaseRemoteConfig::GetInfo() const {
  ConfigInfo info;
  {
    std::lock_guard lock(_mutex);
    // Copied under the lock so that status, reason and times belong to the same answer; the log is
    // written after its release.
    info = _info;
  }
  _log.Write(kSdkName, "get_info",
             {{"status", ToString(info.Status)},
              {"reason", ToString(info.FailureReason)},
              {"fetch_time", info.FetchTime}});
  return info;
}

// Call with _mutex held. The text is returned as a copy, so it stays valid after the lock is
// released.
std::optional<std::string> FirebaseRemoteConfig::DefaultTextLocked(std::string_view key) const {
  auto it = _defaults.find(key);
  if (it == _defaults.end()) return std::nullopt;
  return DefaultText(it->second);
}

RemoteValue FirebaseRemoteConfig::GetValue(std::string_view key) const {
  RemoteValue value;
  {
    std::lock_guard lock(_mutex);
    // An activated value wins over a default even if its text is empty. Fetched values that are
    // not yet activated are not seen here.
    if (auto it = _active.find(key); it != _active.end()) {
      value = {it->second, ValueSource::Remote};
    } else if (auto d = DefaultTextLocked(key)) {
      value = {std::move(*d), ValueSource::Default};
    }
  }
  _log.Write(kSdkName, "get_value",
             {{"key", key}, {"source", ToString(value.Source)}, {"value", value.Text}});
  return value;
}

std::string FirebaseRemoteConfig::GetString(std::string_view key) const {
  return GetValue(key).Text;
}

// Converts a value with a second chance: if GetLong finds the remote text "abc" and the default is
// 7, it returns 7; without a usable default it returns the static 0. An unknown key gives the
// static value with no warning.
template <class T, class Convert>
T FirebaseRemoteConfig::Typed(std::string_view key, std::string_view form, T staticValue,
                              Convert convert) const {
  RemoteValue value = GetValue(key);
  if (value.Source == ValueSource::Static) return staticValue;
  if (auto converted = convert(value.Text)) return *converted;
  std::optional<std::string> fallback;
  // A refused default has nothing behind it but the static value. GetValue has released _mutex by
  // now, so the default's lookup locks it again.
  if (value.Source == ValueSource::Remote) {
    std::lock_guard lock(_mutex);
    fallback = DefaultTextLocked(key);
  }
  std::optional<T> usable = fallback ? convert(*fallback) : std::nullopt;
  engine::Log::Warning("remote_config: {} value of \"{}\" is not {} (or out of range); {} is used",
                       ToString(value.Source), key, form,
                       usable ? "the default" : "the static value");
  _log.Write(kSdkName, "value_refused",
             {{"key", key}, {"source", ToString(value.Source)}, {"form", form}});
  return usable ? *usable : staticValue;
}

bool FirebaseRemoteConfig::GetBoolean(std::string_view key) const {
  return Typed<bool>(key, "a boolean", false, ToBoolean);
}

int64_t FirebaseRemoteConfig::GetLong(std::string_view key) const {
  return Typed<int64_t>(key, "a 64-bit integer", 0, ToLong);
}

double FirebaseRemoteConfig::GetDouble(std::string_view key) const {
  return Typed<double>(key, "a finite number", 0.0, ToDouble);
}

void FirebaseRemoteConfig::LoadActive() {
  if (!_persist) return;
  const std::filesystem::path file = _dataFolder / kActiveFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  auto damaged = [&](std::string_view why) {
    SdkStateFile::MoveAside(file, "remote_config", why, "no activated values");
  };
  auto text = engine::ReadTextFile(file, FileRemoteConfigSource::kMaxBytes);
  if (!text) {
    // A file that cannot be read stays in place and is only logged; damaged() moves aside just
    // those whose content was read and found wrong.
    engine::Log::Error("remote_config: {}; no activated values", text.ErrorMessage());
    return;
  }
  if (engine::JsonNestingDepth(*text) > engine::MaxJsonDepth) return damaged("nests too deeply");
  json root = json::parse(*text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return damaged("is not a JSON object");
  const json* values = root.contains("values") ? &root["values"] : nullptr;
  const json* time = root.contains("fetch_time") ? &root["fetch_time"] : nullptr;
  // The parser stores whole numbers from 0 upwards as unsigned, so -5 and 1.5 are both refused as
  // a fetch time.
  if (!values || !values->is_object() || !time || !time->is_number_unsigned())
    return damaged("lacks its \"values\" object or \"fetch_time\"");
  // Collected in a local map, so one bad value rejects the whole file and leaves _active empty,
  // not half filled.
  Values active;
  for (const auto& [k, v] : values->items()) {
    if (!v.is_string()) return damaged(fmt::format("holds a value of {} that is not a text", k));
    active[k] = v.get<std::string>();
  }
  std::lock_guard lock(_mutex);
  _active = std::move(active);
  _activeFetchTime = time->get<uint64_t>();
  // The saved time also feeds the cache test in FetchAsync: a fetch soon after a restart can be
  // answered from these values. _hasFetched stays false, since they are already active.
  _fetchedTime = _activeFetchTime;
  _info.FetchTime = _activeFetchTime;
}

// Call with _mutex held. A failed write costs only the persistence: _active is already in force,
// and the next activation tries again.
void FirebaseRemoteConfig::SaveActiveLocked() {
  if (!_persist) return;
  const std::filesystem::path file = _dataFolder / kActiveFileName;
  const json root = {{"fetch_time", _activeFetchTime}, {"values", ValuesJson(_active)}};
  if (!SdkStateFile::Write(file, root)) {
    engine::Log::Warning("remote_config: cannot keep activated values in {}; they last this run",
                         file.string());
  }
}

}  // namespace sdk
