/*
 * Forwards the asynchronous remote configuration operations to the SDK object, handing over each
 * callback unwrapped, so the thread it runs on is the SDK's choice.
 */
#include "src/services/FirebaseRemoteConfigService.h"

namespace Velmoth::GameOps {

void FirebaseRemoteConfigService::SetDefaultsAsync(const RemoteConfigDefaults& defaults,
                                                   std::function<void()> done) {
  // Passes a copy built from the map's entries, leaving the caller's map unchanged.
  _sdk.SetDefaultsAsync({defaults.begin(), defaults.end()}, std::move(done));
}

void FirebaseRemoteConfigService::FetchAsync(uint64_t cacheExpirationSeconds,
                                             std::function<void()> done) {
  _sdk.FetchAsync(cacheExpirationSeconds, std::move(done));
}

void FirebaseRemoteConfigService::ActivateAsync(std::function<void(bool)> done) {
  _sdk.ActivateAsync(std::move(done));
}

}  // namespace Velmoth::GameOps
