#pragma once

#include <string>

#include "engine/core/Result.h"

namespace sdk {

// Where the remote configuration stand-in gets the "server's" values: a JSON text, either
// an object of key → value or {"entries": {key → value}}. Read on the stand-in's worker
// thread; a read may block, and must end on its own (a deadline for network sources).
class IRemoteConfigSource {
 public:
  virtual ~IRemoteConfigSource() = default;
  virtual engine::Result<std::string> Read() = 0;
  // What the source is, for the log: a file path or a URL without its query.
  virtual std::string Describe() const = 0;
  // Asks a Read in progress on another thread to give up soon (with an error), so that the
  // stand-in can stop its worker without waiting out a network deadline. Any thread.
  virtual void Cancel() {}
};

}  // namespace sdk
