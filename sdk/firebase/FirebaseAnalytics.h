#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

// One parameter of an analytics event, typed as the Firebase SDK builds them: a 64-bit
// integer, a double or a string.
struct AnalyticsParameter {
  std::string Name;
  std::variant<int64_t, double, std::string> Value;

  bool operator==(const AnalyticsParameter&) const = default;
};

// Stand-in for Firebase Analytics: events with typed parameters, user properties and the
// standard screen-view event. Settings, section "firebase_analytics" (defaults in brackets):
//   "log_latency_ms"  delay before a call reaches the log, as the SDK hands calls to a
//                     thread of its own [0]
//   "instance_id"     the answer of GetAnalyticsInstanceIdAsync ["stand-in-instance"]
// Every call becomes one record of the SDK log (sdk "firebase_analytics"), written on the
// stand-in's worker thread in the order of the calls:
//   "event"          {"name", "parameters": [{"name", "type": "int"|"double"|"string", "value"}]}
//   "user_property"  {"name", "value"}
// The stand-in takes what it is given as the real SDK would receive it: it does not cut or
// check names and values, so the log shows exactly what the game sent.
//
// Life cycle: made by the owner of the SDKs with the settings and the log; destroying it
// stops the worker, dropping calls not yet logged. Calls from any thread.
class FirebaseAnalytics {
 public:
  static constexpr const char* kSdkName = "firebase_analytics";
  static constexpr const char* kEventScreenView = "screen_view";
  static constexpr const char* kParameterScreenName = "screen_name";
  static constexpr const char* kParameterScreenClass = "screen_class";

  using InstanceIdAnswer = std::function<void(const std::string& instanceId)>;

  FirebaseAnalytics(const SdkSettings& settings, SdkLog& log);
  ~FirebaseAnalytics();
  FirebaseAnalytics(const FirebaseAnalytics&) = delete;
  FirebaseAnalytics& operator=(const FirebaseAnalytics&) = delete;

  void LogEvent(std::string_view name);
  void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);
  void SetUserProperty(std::string_view name, std::string_view value);
  // Answers on the worker thread, after the calls made before it have been logged.
  void GetAnalyticsInstanceIdAsync(InstanceIdAnswer answer);

  SdkDispatcher& Dispatcher() { return _dispatcher; }

 private:
  void Record(std::string_view record, nlohmann::json data);

  SdkLog& _log;
  int64_t _latencyMs = 0;
  std::string _instanceId;
  SdkDispatcher _dispatcher{"firebase_analytics"};
};

}  // namespace sdk
