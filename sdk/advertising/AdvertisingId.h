#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

// Stand-in for the platform's advertising-identifier request. Settings, section
// "advertising_id" (defaults in brackets):
//   "answer"           "id" (an id, tracking enabled) | "limited" (an id, tracking off) |
//                      "no_id" (an empty id, tracking enabled) | "error" (no id, an error
//                      text) | "never" (no answer at all) ["id"]
//   "answer_after_ms"  delay of the answer; a late answer is a long one [50]
//   "id"               the id answered; empty: one made from the settings' seed, the same
//                      on every run with that seed [""]
//   "error"            the error text of "error" ["advertising id unavailable"]
//
// The answer arrives on the stand-in's worker thread, once per request; the request and the
// answer are records in the SDK log (sdk "advertising_id"). Destroying the stand-in drops an
// answer not yet given.
class AdvertisingId {
 public:
  static constexpr const char* kSdkName = "advertising_id";
  using Answer = std::function<void(const std::string& advertisingId, bool trackingEnabled,
                                    const std::string& error)>;

  AdvertisingId(const SdkSettings& settings, SdkLog& log);
  ~AdvertisingId();
  AdvertisingId(const AdvertisingId&) = delete;
  AdvertisingId& operator=(const AdvertisingId&) = delete;

  // Asks for the id; `answer` runs later on the worker (never, with "never"). Returns
  // whether the platform supports the request, which it always does here.
  bool RequestAdvertisingIdentifierAsync(Answer answer);

  SdkDispatcher& Dispatcher() { return _dispatcher; }

 private:
  enum class Mode { Id, Limited, NoId, Error, Never };

  SdkLog& _log;
  Mode _mode = Mode::Id;
  int64_t _delayMs = 50;
  std::string _id;
  std::string _error;
  SdkDispatcher _dispatcher{"advertising_id"};
};

}  // namespace sdk
