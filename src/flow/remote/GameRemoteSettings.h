#pragma once

#include "engine/core/Event.h"

namespace Velmoth::GameOps {
class IRemoteConfigService;
class VelmothApp;
}  // namespace Velmoth::GameOps

namespace Game {

// The game's own remote setting, the switch of the time-challenge mode. Made right after the
// app host: registers the default "active_time_challenge_mode" = false with the host and
// re-reads the switch from the remote configuration service each time the host raises
// OnRemoteConfigsUpdated. IsTimeChallengeModeActive stays false until then.
//
// The host must outlive this object; the destructor unsubscribes. Main thread (the host
// raises its event there).
class GameRemoteSettings {
 public:
  static constexpr const char* kTimeChallengeModeKey = "active_time_challenge_mode";
  static constexpr bool kTimeChallengeModeDefault = false;

  // `service` is the one the host reads its own remote values from; none: the switch keeps
  // its default at every update.
  GameRemoteSettings(Velmoth::GameOps::VelmothApp& host,
                     const Velmoth::GameOps::IRemoteConfigService* service);
  ~GameRemoteSettings();
  GameRemoteSettings(const GameRemoteSettings&) = delete;
  GameRemoteSettings& operator=(const GameRemoteSettings&) = delete;

  // Copies the switch from the service (which answers the registered default for a key it
  // has no fetched value of). Called by the host's OnRemoteConfigsUpdated.
  void ApplyFetchedConfigs();

  bool IsTimeChallengeModeActive() const { return _isTimeChallengeModeActive; }

 private:
  Velmoth::GameOps::VelmothApp& _host;
  const Velmoth::GameOps::IRemoteConfigService* _service;
  engine::ListenerId _subscription = 0;
  bool _isTimeChallengeModeActive = kTimeChallengeModeDefault;
};

}  // namespace Game
