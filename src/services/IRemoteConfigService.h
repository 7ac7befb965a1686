#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "sdk/firebase/RemoteConfigTypes.h"

namespace Velmoth::GameOps {

// Default remote values by key: a bool, a 64-bit integer, a double or a text.
using RemoteConfigDefaults = std::map<std::string, sdk::RemoteDefault>;

// The remote configuration service as the app services use it. The asynchronous operations
// call `done` once, on any thread (the service's own, or the caller's); the caller hands
// the continuation to the main thread. The readings never fail: a value missing or not of
// the asked form reads as its default, else as 0, false or "".
class IRemoteConfigService {
 public:
  virtual ~IRemoteConfigService() = default;

  virtual void SetDefaultsAsync(const RemoteConfigDefaults& defaults,
                                std::function<void()> done) = 0;
  // Fetches values from the server unless the last fetched ones are younger than
  // `cacheExpirationSeconds`; the outcome is in Info() when `done` runs.
  virtual void FetchAsync(uint64_t cacheExpirationSeconds, std::function<void()> done) = 0;
  // Makes the last fetched values the ones read; `done` says whether anything changed.
  virtual void ActivateAsync(std::function<void(bool)> done) = 0;
  // The record of the last fetch: its status, its failure reason and the fetch time.
  virtual sdk::ConfigInfo Info() const = 0;

  virtual bool GetBoolean(std::string_view key) const = 0;
  virtual int64_t GetLong(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key) const = 0;
};

}  // namespace Velmoth::GameOps
