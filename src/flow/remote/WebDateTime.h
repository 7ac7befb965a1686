#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"
#include "engine/core/Result.h"
#include "engine/routine/Routine.h"
#include "engine/web/WebRequest.h"

namespace Velmoth::GameOps {
class AppConfigs;
}

namespace Game {

// The current date from a web time service, kept as an offset to the device clock so that
// timers a player must not shorten by moving the device clock can correct for it.
//
// CurrentDateTime starts as the moment this object was made. RequestCurrentDateTime (a
// routine, started once by the game) asks "<address>/UnixTime/tounixtimestamp?datetime=now"
// and, when the request has finished:
// - on a 2xx answer, the answer's time becomes CurrentDateTime; an answer that does not
//   read (ParseUnixTimestampAnswer) makes it the device's current time instead, logged;
// - on a failure (no network, an error status, the web layer's deadline) it stays the
//   moment of creation, logged;
// then LoadedCurrentDateTime is set and DeltaTotalSeconds becomes CurrentDateTime minus
// the device's current time (positive when the device clock is behind). So a failed request
// leaves the small negative time the request took, an unreadable answer about 0.
//
// The request is held only to the web layer's own limits (its deadline, 20 s by default,
// and its body limit); the game adds no time-out of its own. The object must outlive the
// routine (or the routine be stopped first). Main thread.
class WebDateTime {
 public:
  static constexpr std::string_view kRequestTarget = "/UnixTime/tounixtimestamp?datetime=now";
  // Where the service's address is set in the app configuration file.
  static constexpr const char* kConfigSection = "WebTime";
  static constexpr const char* kConfigKey = "service_url";

  // `serviceAddress`: scheme, host and optional port ("https://time.example.org"); a
  // trailing "/" is dropped. `options` are the web layer's limits, left at its defaults by
  // the game.
  explicit WebDateTime(std::string_view serviceAddress, engine::WebRequest::Options options = {});
  // A request still running is cancelled, and its worker waited for (a moment: its sockets
  // are cut), so no transfer outlives the date, nor runs on while the process ends.
  ~WebDateTime();
  WebDateTime(const WebDateTime&) = delete;
  WebDateTime& operator=(const WebDateTime&) = delete;

  // The service's address from the app configuration file; a missing key is an error
  // naming it.
  static engine::Result<std::string> ServiceAddress(const Velmoth::GameOps::AppConfigs& configs);

  // Reads a web time answer: a JSON object whose "UnixTimeStamp" holds the Unix time in
  // whole seconds as a decimal text (digits, an optional leading "-") or a JSON integer.
  // Anything else, and a time the date-time type cannot hold (about 1678 to 2262), is an
  // error saying why.
  static engine::Result<engine::TimePoint> ParseUnixTimestampAnswer(std::string_view body);

  engine::Routine RequestCurrentDateTime();

  // Runs once the request has finished, after the offset is set: whether the service was
  // reached at all (any HTTP answer, even an error status), so the owner can tell a device
  // without network from a service that failed. Optional.
  std::function<void(bool serviceReached)> OnLoaded;

  const std::string& RequestUrl() const { return _url; }
  engine::TimePoint CurrentDateTime() const { return _currentDateTime; }
  double DeltaTotalSeconds() const { return _deltaTotalSeconds; }
  bool LoadedCurrentDateTime() const { return _loadedCurrentDateTime; }

 private:
  void HandleAnswer(const engine::WebRequest& request);

  std::string _url;
  engine::WebRequest::Options _options;
  engine::TimePoint _currentDateTime;
  // The request in progress, kept so the destructor can cancel it.
  std::shared_ptr<engine::WebRequest> _request;
  double _deltaTotalSeconds = 0;
  bool _loadedCurrentDateTime = false;
};

}  // namespace Game
