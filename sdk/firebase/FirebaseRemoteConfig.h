#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkRandom.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/firebase/IRemoteConfigSource.h"
#include "sdk/firebase/RemoteConfigTypes.h"

namespace sdk {

// Stand-in for the remote configuration service (Firebase Remote Config): defaults, fetch
// with a cache expiry, activation, values by key and the record of the last fetch.
//
// Settings, section "firebase_remote_config" of sdk_settings.json (defaults in brackets):
//   "source"                "file" | "http" | "none"  ["file"]
//   "file"                  values file, relative to the data folder ["remote_config.json"]
//   "url"                   values endpoint for "http" (served through the http factory)
//   "fetch_latency_ms"      a number or [min, max] [[80, 400]]
//   "defaults_latency_ms", "activate_latency_ms"   the same [[0, 20]]
//   "failure_rate"          share of fetches that fail with reason Error [0]
//   "pending_rate"          share of fetches that answer without an outcome [0]
//   "throttle_max_fetches"  fetches that reach the server per window before throttling [5]
//   "throttle_window_s"     [3600]
//   "script"                outcomes of the next fetches that reach the server, in order,
//                           before the rates apply: "success", "error", "throttled",
//                           "pending" [none]
//   "persist"               keep activated values in the data folder across runs [true]
//
// A fetch within the cache expiry of the last successful one answers from the cache without
// reaching the server (and is never throttled). Every call and every answer is a record in
// the SDK log (sdk "remote_config"); callbacks run on the stand-in's worker thread, after
// the configured latency. Values are texts; typed readings fall back to the registered
// default, then to the static value (0, false, ""), when the remote text does not convert
// or is out of range, with a warning naming the key.
//
// Life cycle: made by the app's owner of the SDKs with the data folder; destroying it stops
// the worker first, dropping answers not yet given. Calls from any thread.
class FirebaseRemoteConfig {
 public:
  static constexpr const char* kSdkName = "remote_config";
  static constexpr const char* kActiveFileName = "firebase_remote_config_active.json";

  // Makes the source for "http" from the configured URL; the stand-in has no network code
  // of its own.
  using HttpSourceFactory = std::function<std::unique_ptr<IRemoteConfigSource>(const std::string&)>;
  using Done = std::function<void()>;
  using ActivateDone = std::function<void(bool activated)>;

  FirebaseRemoteConfig(const SdkSettings& settings, SdkLog& log, std::filesystem::path dataFolder,
                       HttpSourceFactory http = {});
  // Tests hand over a source of their own.
  FirebaseRemoteConfig(const SdkSettings& settings, SdkLog& log, std::filesystem::path dataFolder,
                       std::unique_ptr<IRemoteConfigSource> source);
  ~FirebaseRemoteConfig();
  FirebaseRemoteConfig(const FirebaseRemoteConfig&) = delete;
  FirebaseRemoteConfig& operator=(const FirebaseRemoteConfig&) = delete;

  void SetDefaultsAsync(std::map<std::string, RemoteDefault> defaults, Done done);
  void FetchAsync(uint64_t cacheExpirationSeconds, Done done);
  void ActivateAsync(ActivateDone done);

  ConfigInfo GetInfo() const;
  RemoteValue GetValue(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  bool GetBoolean(std::string_view key) const;
  int64_t GetLong(std::string_view key) const;
  double GetDouble(std::string_view key) const;

  // The stand-in's worker, for tests that wait for answers.
  SdkDispatcher& Dispatcher() { return _dispatcher; }

 private:
  enum class Outcome { Success, Error, Throttled, Pending };
  struct Latency {
    int64_t Min = 0, Max = 0;
  };
  using Values = std::map<std::string, std::string, std::less<>>;

  void Configure(const SdkSettings& settings);
  Outcome NextOutcomeLocked();
  std::chrono::milliseconds Draw(const Latency& latency);
  uint64_t NowMs() const;
  // Runs on the worker: reads the source when the outcome needs it, records the answer.
  void Answer(Outcome outcome, bool cached, Done done);
  void LoadActive();
  void SaveActiveLocked();
  // The default's text, or none when no default is registered under the key.
  std::optional<std::string> DefaultTextLocked(std::string_view key) const;
  template <class T, class Convert>
  T Typed(std::string_view key, std::string_view form, T staticValue, Convert convert) const;

  SdkLog& _log;
  std::filesystem::path _dataFolder;
  std::unique_ptr<IRemoteConfigSource> _source;
  SdkRandom _random;
  Latency _fetchLatency{80, 400}, _defaultsLatency{0, 20}, _activateLatency{0, 20};
  double _failureRate = 0, _pendingRate = 0;
  int64_t _throttleMax = 5, _throttleWindowS = 3600;
  bool _persist = true;

  mutable std::mutex _mutex;
  std::deque<Outcome> _script;
  std::deque<uint64_t> _serverFetches;  // times of fetches that reached the server
  std::map<std::string, RemoteDefault, std::less<>> _defaults;
  Values _fetched, _active;
  bool _hasFetched = false;  // fetched values not yet activated
  uint64_t _fetchedTime = 0;
  uint64_t _activeFetchTime = 0;
  ConfigInfo _info;

  // Last, so that it stops before anything its tasks use is destroyed.
  SdkDispatcher _dispatcher{"remote_config"};
};

}  // namespace sdk
