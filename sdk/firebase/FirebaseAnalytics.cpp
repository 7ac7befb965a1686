/*
 * Turns analytics calls into records of the SDK log. The public calls build their JSON on the
 * caller's thread and pass it to Record, which posts it to the worker; the instance id query posts
 * its own task with the same latency, so it keeps its place in the queue.
 */
#include "sdk/firebase/FirebaseAnalytics.h"

namespace sdk {
namespace {

nlohmann::json ParameterRecord(const AnalyticsParameter& p) {
  nlohmann::json out{{"name", p.Name}};
  // The type is stored beside the value, so an integer 1 and a double 1.0 stay distinguishable in
  // the log. The last branch takes whatever is neither number; a new variant alternative needs its
  // own branch, or std::get throws.
  if (const auto* i = std::get_if<int64_t>(&p.Value)) {
    out["type"] = "int";
    out["value"] = *i;
  } else if (const auto* d = std::get_if<double>(&p.Value)) {
    out["type"] = "double";
    out["value"] = *d;
  } else {
    out["type"] = "string";
    out["value"] = std::get<std::string>(p.Value);
  }
  return out;
}

}  // namespace

FirebaseAnalytics::FirebaseAnalytics(const SdkSettings& settings, SdkLog& log) : _log(log) {
  SdkSection s = settings.Section(kSdkName);
  _latencyMs = s.Integer("log_latency_ms", 0, 0, 60 * 1000);
  _instanceId = s.Text("instance_id", "stand-in-instance");
}

FirebaseAnalytics::~FirebaseAnalytics() {
  // Queued tasks hold this, so the worker is stopped before the members they use are destroyed.
  _dispatcher.Shutdown();
}

void FirebaseAnalytics::Record(std::string_view record, nlohmann::json data) {
  // Every call waits the same latency, so the worker logs them in the order they were made.
  _dispatcher.Post(
      [this, record = std::string(record), data = std::move(data)]() mutable {
        _log.Write(kSdkName, record, std::move(data));
      },
      std::chrono::milliseconds(_latencyMs));
}

void FirebaseAnalytics::LogEvent(std::string_view name) {
  // An empty array, not a missing key, keeps one record shape for both overloads.
  Record("event", {{"name", name}, {"parameters", nlohmann::json::array()}});
}

void FirebaseAnalytics::LogEvent(std::string_view name,
                                 std::vector<AnalyticsParameter> parameters) {
  nlohmann::json list = nlohmann::json::array();
  for (const AnalyticsParameter& p : parameters) list.push_back(ParameterRecord(p));
  Record("event", {{"name", name}, {"parameters", std::move(list)}});
}

void FirebaseAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  Record("user_property", {{"name", name}, {"value", value}});
}

void FirebaseAnalytics::GetAnalyticsInstanceIdAsync(InstanceIdAnswer answer) {
  _dispatcher.Post(
      [this, answer = std::move(answer)] {
        _log.Write(kSdkName, "instance_id_answer", {{"instance_id", _instanceId}});
        if (answer) answer(_instanceId);
      },
      std::chrono::milliseconds(_latencyMs));
}

}  // namespace sdk
