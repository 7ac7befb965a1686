#include "src/flow/remote/GameRemoteSettings.h"

#include "src/services/IRemoteConfigService.h"
#include "src/services/VelmothApp.h"

namespace Game {

GameRemoteSettings::GameRemoteSettings(Velmoth::GameOps::VelmothApp& host,
                                       const Velmoth::GameOps::IRemoteConfigService* service)
    : _host(host), _service(service) {
  _subscription = _host.OnRemoteConfigsUpdated.Subscribe([this] { ApplyFetchedConfigs(); });
  // A refusal means the key was registered already; the host has logged it and keeps the
  // first value, which is all this switch needs.
  (void)_host.AddDefaultRemoteConfig(kTimeChallengeModeKey, kTimeChallengeModeDefault);
}

GameRemoteSettings::~GameRemoteSettings() {
  _host.OnRemoteConfigsUpdated.Unsubscribe(_subscription);
}

void GameRemoteSettings::ApplyFetchedConfigs() {
  _isTimeChallengeModeActive =
      _service ? _service->GetBoolean(kTimeChallengeModeKey) : kTimeChallengeModeDefault;
}

}  // namespace Game
