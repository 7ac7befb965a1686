#pragma once

#include "sdk/firebase/FirebaseRemoteConfig.h"
#include "src/services/IRemoteConfigService.h"

namespace Velmoth::GameOps {

// The remote configuration service over the Firebase Remote Config SDK (its stand-in on
// these machines). Holds the SDK object without owning it; the SDK must outlive it.
class FirebaseRemoteConfigService : public IRemoteConfigService {
 public:
  explicit FirebaseRemoteConfigService(sdk::FirebaseRemoteConfig& sdk) : _sdk(sdk) {}

  void SetDefaultsAsync(const RemoteConfigDefaults& defaults, std::function<void()> done) override;
  void FetchAsync(uint64_t cacheExpirationSeconds, std::function<void()> done) override;
  void ActivateAsync(std::function<void(bool)> done) override;
  sdk::ConfigInfo Info() const override { return _sdk.GetInfo(); }

  bool GetBoolean(std::string_view key) const override { return _sdk.GetBoolean(key); }
  int64_t GetLong(std::string_view key) const override { return _sdk.GetLong(key); }
  std::string GetString(std::string_view key) const override { return _sdk.GetString(key); }

 private:
  sdk::FirebaseRemoteConfig& _sdk;
};

}  // namespace Velmoth::GameOps
