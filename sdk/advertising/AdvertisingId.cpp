/*
 * Answers a request for the advertising identifier with one outcome that the settings fix at
 * construction. The constructor turns the answer text into a mode and settles the delay, id and
 * error text; nothing changes them afterwards, so requests read them without a lock. A request is
 * logged at once, and its answer is logged and then delivered later on the dispatcher's worker
 * thread.
 */
#include "sdk/advertising/AdvertisingId.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "sdk/common/SdkRandom.h"

namespace sdk {
namespace {

// An id in the platform's form (a version-4 UUID), drawn from the stand-in's own stream.
std::string IdFromSeed(uint32_t seed) {
  SdkRandom random(seed, AdvertisingId::kSdkName);
  auto hex = [&](int digits) {
    std::string out;
    for (int i = 0; i < digits; ++i) out += "0123456789abcdef"[random.Between(0, 15)];
    return out;
  };
  // The fixed 4 and the digit drawn from 89ab each complete a four-digit group, so the groups come
  // out as 8-4-4-4-12.
  return fmt::format("{}-{}-4{}-{}{}-{}", hex(8), hex(4), hex(3), "89ab"[random.Between(0, 3)],
                     hex(3), hex(12));
}

}  // namespace

AdvertisingId::AdvertisingId(const SdkSettings& settings, SdkLog& log) : _log(log) {
  SdkSection s = settings.Section(kSdkName);
  const std::string answer = s.Text("answer", "id");
  if (answer == "limited")
    _mode = Mode::Limited;
  else if (answer == "no_id")
    _mode = Mode::NoId;
  else if (answer == "error")
    _mode = Mode::Error;
  else if (answer == "never")
    _mode = Mode::Never;
  else if (answer != "id")
    engine::Log::Warning(
        "sdk settings: advertising_id.answer \"{}\" is not id, limited, no_id, error or never; id is "
        "used",
        answer);
  _delayMs = s.Integer("answer_after_ms", 50, 0, 10 * 60 * 1000);
  _id = s.Text("id", "");
  if (_id.empty()) _id = IdFromSeed(settings.Seed());
  _error = s.Text("error", "advertising id unavailable");
}

AdvertisingId::~AdvertisingId() {
  _dispatcher.Shutdown();
}

bool AdvertisingId::RequestAdvertisingIdentifierAsync(Answer answer) {
  _log.Write(kSdkName, "request");
  // The request is already logged, so this mode leaves a request record with no answer record.
  if (_mode == Mode::Never) return true;
  const bool hasId = _mode != Mode::Error && _mode != Mode::NoId;
  const std::string id = hasId ? _id : "";
  // Id and flag vary separately: limited gives an id with tracking false, no_id an empty id with
  // tracking true.
  const bool tracking = _mode == Mode::Id || _mode == Mode::NoId;
  const std::string error = _mode == Mode::Error ? _error : "";
  _dispatcher.Post(
      [this, id, tracking, error, answer = std::move(answer)] {
        _log.Write(kSdkName, "answer",
                   {{"advertising_id", id}, {"tracking_enabled", tracking}, {"error", error}});
        if (answer) answer(id, tracking, error);
      },
      std::chrono::milliseconds(_delayMs));
  return true;
}

}  // namespace sdk
