#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

// Stand-in for the platform's advertising-identifier service, which analytics asks whether
// the player allows ad tracking. Settings, section "advertising_id" (defaults in brackets):
//   "answer"    "tracking" (an id, tracking enabled) | "limited" (an id, tracking off) |
//               "no_id" (empty id) | "error" (an error text) | "never" (no answer) ["tracking"]
//   "id"        the identifier answered ["00000000-0000-4000-8000-00000000ad1d"]
//   "after_ms"  delay of the answer [50]
// The answer runs on the stand-in's worker thread; the request and the answer are records in
// the SDK log (sdk "advertising_id"). Destroying it drops an answer not yet given. Any thread.
class AdvertisingIdClient {
 public:
  static constexpr const char* kSdkName = "advertising_id";
  using Answer = std::function<void(const std::string& advertisingId, bool trackingEnabled,
                                    const std::string& error)>;

  AdvertisingIdClient(const SdkSettings& settings, SdkLog& log);
  ~AdvertisingIdClient();
  AdvertisingIdClient(const AdvertisingIdClient&) = delete;
  AdvertisingIdClient& operator=(const AdvertisingIdClient&) = delete;

  void RequestAdvertisingIdentifierAsync(Answer answer);

  SdkDispatcher& Dispatcher() { return _dispatcher; }

 private:
  enum class Mode { Tracking, Limited, NoId, Error, Never };

  SdkLog& _log;
  Mode _mode = Mode::Tracking;
  std::string _id;
  int64_t _delayMs = 50;
  SdkDispatcher _dispatcher{"advertising_id"};
};

}  // namespace sdk
