#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "sdk/firebase/IRemoteConfigSource.h"

namespace Velmoth::GameOps {

// Remote values for the remote configuration stand-in from an HTTP endpoint (a developer's
// local server), read with the engine's web requests: one GET per fetch, held to the
// request's deadline and size limit. Read blocks the stand-in's worker until the answer is
// in, the deadline passes or Cancel is called.
class WebRemoteConfigSource : public sdk::IRemoteConfigSource {
 public:
  explicit WebRemoteConfigSource(std::string url,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(10));

  engine::Result<std::string> Read() override;
  std::string Describe() const override;
  void Cancel() override { _cancelled = true; }

 private:
  std::string _url;
  std::chrono::milliseconds _deadline;
  std::atomic<bool> _cancelled{false};
};

}  // namespace Velmoth::GameOps
