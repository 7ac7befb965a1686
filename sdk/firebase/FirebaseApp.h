#pragma once

#include <functional>
#include <string_view>

#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkSettings.h"

namespace sdk {

// Whether the Firebase platform services can be used on this device, as the SDK reports it.
enum class DependencyStatus { Available, Unavailable };

std::string_view ToString(DependencyStatus status);

// Stand-in for the Firebase platform's readiness check. Settings, section "firebase_app":
//   "answer"          "available" | "unavailable" | "never" (no answer at all) ["available"]
//   "ready_after_ms"  delay of the answer [200]
// The answer arrives on the stand-in's worker thread; the call and the answer are records in
// the SDK log (sdk "firebase_app"). Destroying it drops an answer not yet given.
class FirebaseApp {
 public:
  static constexpr const char* kSdkName = "firebase_app";
  using Answer = std::function<void(DependencyStatus)>;

  FirebaseApp(const SdkSettings& settings, SdkLog& log);
  ~FirebaseApp();
  FirebaseApp(const FirebaseApp&) = delete;
  FirebaseApp& operator=(const FirebaseApp&) = delete;

  void CheckAndFixDependenciesAsync(Answer answer);

  SdkDispatcher& Dispatcher() { return _dispatcher; }

 private:
  enum class Mode { Available, Unavailable, Never };

  SdkLog& _log;
  Mode _mode = Mode::Available;
  int64_t _delayMs = 200;
  SdkDispatcher _dispatcher{"firebase_app"};
};

}  // namespace sdk
