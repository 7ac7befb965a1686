/*
 * Imitates the start-up of the Facebook SDK and logs each call. The constructor fixes the outcome
 * and delay, Init posts the answer to the worker, and _initialized, set there, decides whether
 * later events are marked refused.
 */
#include "sdk/facebook/FacebookSdk.h"

#include "engine/core/Log.h"

namespace sdk {

FacebookSdk::FacebookSdk(const SdkSettings& settings, SdkLog& log) : _log(log) {
  SdkSection s = settings.Section(kSdkName);
  const std::string init = s.Text("init", "success");
  if (init == "failure")
    _mode = Mode::Failure;
  else if (init == "never")
    _mode = Mode::Never;
  else if (init != "success")
    engine::Log::Warning(
        "sdk settings: facebook.init \"{}\" is not success, failure or never; success is used",
        init);
  _delayMs = s.Integer("init_after_ms", 100, 0, 10 * 60 * 1000);
}

FacebookSdk::~FacebookSdk() {
  _dispatcher.Shutdown();
}

void FacebookSdk::Init(InitDone onInitComplete) {
  _log.Write(kSdkName, "init");
  // Nothing is posted, so the callback is dropped.
  if (_mode == Mode::Never) return;
  const bool succeeds = _mode == Mode::Success;
  const int64_t delay = _initialized ? 0 : _delayMs;
  _dispatcher.Post(
      [this, succeeds, done = std::move(onInitComplete)] {
        // Set before the callback runs, so IsInitialized is already true inside it. A failure
        // leaves the flag unchanged.
        if (succeeds) _initialized = true;
        _log.Write(kSdkName, "init_answer", {{"initialized", _initialized.load()}});
        if (done) done();
      },
      std::chrono::milliseconds(delay));
}

void FacebookSdk::ActivateApp() {
  _log.Write(kSdkName, "activate_app", {{"refused", !_initialized.load()}});
}

void FacebookSdk::LogAppEvent(std::string_view name, nlohmann::json parameters) {
  // The flag is read at the call: with a 100 ms delay, an event sent 40 ms after Init is refused.
  _log.Write(
      kSdkName, "app_event",
      {{"name", name}, {"parameters", std::move(parameters)}, {"refused", !_initialized.load()}});
}

}  // namespace sdk
