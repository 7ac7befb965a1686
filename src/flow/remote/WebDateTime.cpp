/*
 * Fetches the time from a web service and records how far the device clock is from it. The
 * constructor builds the URL and takes the device time as a fallback; the request routine waits
 * for the transfer, then hands it to HandleAnswer, which picks the time, computes the offset and
 * notifies the owner. Parsing reports failures as results, so a bad answer ends in a logged
 * fallback. The offset means something only once the loaded flag is set.
 */
#include "src/flow/remote/WebDateTime.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "src/services/AppConfigs.h"
#include "src/util/GameUtils.h"

namespace Game {

namespace {

using TimeResult = engine::Result<engine::TimePoint>;

// The difference in seconds, taken in floating point: two representable time points may lie
// further apart than the clock's own tick count can express (1700 and 2026 do).
double SecondsBetween(engine::TimePoint later, engine::TimePoint earlier) {
  using Seconds = std::chrono::duration<double>;
  // Each side becomes a double before the subtraction, so the tick counts are never subtracted as
  // integers and cannot overflow.
  return Seconds(later.time_since_epoch()).count() - Seconds(earlier.time_since_epoch()).count();
}

engine::Result<int64_t> ReadTimestamp(const nlohmann::json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    int64_t seconds = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, seconds);
    if (text.empty() || error != std::errc() || last != end)
      return engine::Result<int64_t>::Fail("UnixTimeStamp \"" + text +
                                           "\" is not a 64-bit integer");
    return seconds;
  }
  // Must come before the signed test, since is_number_integer is also true for unsigned values.
  // 9223372036854775808, one past the int64_t maximum, is refused here instead of turning negative
  // in the cast.
  if (value.is_number_unsigned()) {
    const uint64_t seconds = value.get<uint64_t>();
    if (seconds > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return engine::Result<int64_t>::Fail("UnixTimeStamp " + value.dump() +
                                           " is not a 64-bit integer");
    return static_cast<int64_t>(seconds);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return engine::Result<int64_t>::Fail("UnixTimeStamp " + value.dump() + " is not an integer");
}

}  // namespace

WebDateTime::WebDateTime(std::string_view serviceAddress, engine::WebRequest::Options options)
    : _options(options), _currentDateTime(engine::Clock::UtcNow()) {
  while (!serviceAddress.empty() && serviceAddress.back() == '/') serviceAddress.remove_suffix(1);
  _url = std::string(serviceAddress) + std::string(kRequestTarget);
}

WebDateTime::~WebDateTime() {
  // A request stays in the member if the routine was stopped while waiting, so it may still be
  // running here.
  if (!_request || _request->IsDone()) return;
  _request->Cancel();
  while (!_request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

engine::Result<std::string> WebDateTime::ServiceAddress(
    const Velmoth::GameOps::AppConfigs& configs) {
  auto value = configs.GetValue(kConfigKey, kConfigSection);
  if (!value) return engine::Result<std::string>::Fail(value.ErrorMessage());
  return value->StringValue();
}

TimeResult WebDateTime::ParseUnixTimestampAnswer(std::string_view body) {
  // With exceptions off, malformed text gives a discarded value, turned into an error below.
  const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object())
    return TimeResult::Fail("the answer is not a JSON object");
  const auto found = json.find("UnixTimeStamp");
  if (found == json.end()) return TimeResult::Fail("the answer has no UnixTimeStamp");
  auto seconds = ReadTimestamp(*found);
  if (!seconds) return TimeResult::Fail(seconds.ErrorMessage());
  // Every time the date-time type holds is well inside a double's exact integers, so a value
  // that loses digits here is out of range either way.
  return GameUtils::UnixSecondToDateTime(static_cast<double>(*seconds));
}

engine::Routine WebDateTime::RequestCurrentDateTime() {
  // The local pointer shares ownership, so the request lives through the wait and HandleAnswer
  // whatever happens to the member.
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(_url, _options);
  _request = request;
  co_await request->Wait();
  HandleAnswer(*request);
  _request.reset();
}

void WebDateTime::HandleAnswer(const engine::WebRequest& request) {
  if (request.Succeeded()) {
    auto answer = ParseUnixTimestampAnswer(request.Text());
    if (answer) {
      _currentDateTime = *answer;
    } else {
      engine::Log::Warning("WebDateTime: {}; the device clock is used", answer.ErrorMessage());
      _currentDateTime = engine::Clock::UtcNow();
    }
  } else {
    engine::Log::Warning("WebDateTime: {}; the time of start-up is kept", request.Error());
  }
  _loadedCurrentDateTime = true;
  // Web time minus device time: an answer of 1000 s with the device at 940 s gives +60. It is set
  // before OnLoaded so the callback can read it.
  _deltaTotalSeconds = SecondsBetween(_currentDateTime, engine::Clock::UtcNow());
  if (OnLoaded) OnLoaded(request.ResponseCode() != 0);
}

}  // namespace Game
