/*
 * Reports an advertising id and a tracking flag after a set delay, with the outcome fixed by the
 * settings when the object is made. Each request logs itself, then posts a task that logs the
 * answer before handing it to the caller on the worker thread. The destructor stops that worker,
 * since a queued task uses this object.
 */
#include "sdk/analytics/AdvertisingIdClient.h"

#include "engine/core/Log.h"

namespace sdk {

AdvertisingIdClient::AdvertisingIdClient(const SdkSettings& settings, SdkLog& log) : _log(log) {
  SdkSection s = settings.Section(kSdkName);
  const std::string answer = s.Text("answer", "tracking");
  if (answer == "limited")
    _mode = Mode::Limited;
  else if (answer == "no_id")
    _mode = Mode::NoId;
  else if (answer == "error")
    _mode = Mode::Error;
  else if (answer == "never")
    _mode = Mode::Never;
  else if (answer != "tracking")
    engine::Log::Warning(
        "sdk settings: advertising_id.answer \"{}\" is not tracking, limited, no_id, error or "
        "never; tracking is used",
        answer);
  _id = s.Text("id", "00000000-0000-4000-8000-00000000ad1d");
  _delayMs = s.Integer("after_ms", 50, 0, 10 * 60 * 1000);
}

AdvertisingIdClient::~AdvertisingIdClient() {
  _dispatcher.Shutdown();
}

void AdvertisingIdClient::RequestAdvertisingIdentifierAsync(Answer answer) {
  _log.Write(kSdkName, "request");
  if (_mode == Mode::Never) return;
  // Both no_id and error send an empty id, and only the tracking mode sets the flag, so no_id
  // arrives as an empty id, false and no error text.
  const std::string id = _mode == Mode::NoId || _mode == Mode::Error ? std::string() : _id;
  const bool tracking = _mode == Mode::Tracking;
  const std::string error = _mode == Mode::Error ? "advertising id unavailable" : "";
  _dispatcher.Post(
      [this, id, tracking, error, answer = std::move(answer)] {
        _log.Write(kSdkName, "answer",
                   {{"advertising_id", id}, {"tracking_enabled", tracking}, {"error", error}});
        if (answer) answer(id, tracking, error);
      },
      std::chrono::milliseconds(_delayMs));
}

}  // namespace sdk
