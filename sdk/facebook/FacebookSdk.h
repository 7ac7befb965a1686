#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

// Stand-in for the Facebook SDK: initialisation with a completion callback, the
// is-initialised query, activate-app and app events. Settings, section "facebook"
// (defaults in brackets):
//   "init"          "success" | "failure" | "never" (the callback never comes) ["success"]
//   "init_after_ms" delay of the completion callback [100]
// The completion callback runs on the stand-in's worker thread; after a failure the SDK
// reports itself not initialised, and ActivateApp and app events before a successful
// initialisation are logged as refused ("refused": true), as the real SDK drops them.
// Records of the SDK log (sdk "facebook"): "init", "init_answer" {"initialized"},
// "activate_app" {"refused"}, "app_event" {"name", "parameters", "refused"}.
//
// Life cycle: made by the owner of the SDKs; destroying it stops the worker, dropping a
// callback not yet given. Calls from any thread.
class FacebookSdk {
 public:
  static constexpr const char* kSdkName = "facebook";
  using InitDone = std::function<void()>;

  FacebookSdk(const SdkSettings& settings, SdkLog& log);
  ~FacebookSdk();
  FacebookSdk(const FacebookSdk&) = delete;
  FacebookSdk& operator=(const FacebookSdk&) = delete;

  // Starts the initialisation; `onInitComplete` runs on the worker when it has ended, in
  // success or failure (IsInitialized tells which). A second call while initialised
  // answers at once on the worker.
  void Init(InitDone onInitComplete);
  bool IsInitialized() const { return _initialized.load(); }
  void ActivateApp();
  // An app event with its parameters (a JSON object of name to value).
  void LogAppEvent(std::string_view name, nlohmann::json parameters = nlohmann::json::object());

  SdkDispatcher& Dispatcher() { return _dispatcher; }

 private:
  enum class Mode { Success, Failure, Never };

  SdkLog& _log;
  Mode _mode = Mode::Success;
  int64_t _delayMs = 100;
  std::atomic<bool> _initialized{false};
  SdkDispatcher _dispatcher{"facebook"};
};

}  // namespace sdk
