#pragma once

#include <string_view>

#include "src/flow/rules/IGameplayEvents.h"

namespace Game {

// The gameplay events of a game built without analytics: it keeps the record of the level
// being played (reset by every "game_start", as the analytics would) and writes each event
// to the log at debug level; nothing is sent anywhere. Main thread only.
class LocalGameplayEvents : public IGameplayEvents {
 public:
  void TrackGameStart(int level, std::string_view source) override;
  void TrackGameEnd(std::string_view result) override;
  void TrackTutorialStart() override;
  void TrackTutorialStep(int step) override;
  void TrackTutorialComplete() override;
  void TrackResourceEvent(std::string_view flow, ResourceID resource, std::string_view source,
                          int before, int after) override;
  TrackGameSessionData& GameSession() override { return _session; }

 private:
  TrackGameSessionData _session;
};

}  // namespace Game
