/*
 * Answers the Firebase dependency check with a status fixed by the settings. The constructor picks
 * mode and delay; each check logs itself at once and, unless the mode is Never, posts one delayed
 * task that logs the answer and then calls back.
 */
#include "sdk/firebase/FirebaseApp.h"

#include "engine/core/Log.h"

namespace sdk {

std::string_view ToString(DependencyStatus status) {
  return status == DependencyStatus::Available ? "Available" : "Unavailable";
}

FirebaseApp::FirebaseApp(const SdkSettings& settings, SdkLog& log) : _log(log) {
  SdkSection s = settings.Section("firebase_app");
  const std::string answer = s.Text("answer", "available");
  if (answer == "unavailable")
    _mode = Mode::Unavailable;
  else if (answer == "never")
    _mode = Mode::Never;
  else if (answer != "available")
    engine::Log::Warning(
        "sdk settings: firebase_app.answer \"{}\" is not available, unavailable or never; "
        "available is used",
        answer);
  _delayMs = s.Integer("ready_after_ms", 200, 0, 10 * 60 * 1000);
}

FirebaseApp::~FirebaseApp() {
  _dispatcher.Shutdown();
}

void FirebaseApp::CheckAndFixDependenciesAsync(Answer answer) {
  _log.Write(kSdkName, "check_dependencies");
  // The call stays in the log, but its callback is released without being run.
  if (_mode == Mode::Never) return;
  const DependencyStatus status =
      _mode == Mode::Available ? DependencyStatus::Available : DependencyStatus::Unavailable;
  // No state is kept between checks: two calls 50 ms apart get two answers, each after its own
  // full delay.
  _dispatcher.Post(
      [this, status, answer = std::move(answer)] {
        _log.Write(kSdkName, "check_dependencies_answer", {{"status", ToString(status)}});
        if (answer) answer(status);
      },
      std::chrono::milliseconds(_delayMs));
}

}  // namespace sdk
