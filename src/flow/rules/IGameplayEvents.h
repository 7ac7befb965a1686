#pragma once

#include <string_view>

#include "src/core/ResourceID.h"
#include "src/flow/rules/TrackGameSessionData.h"

namespace Game {

// The analytics events of play, one operation per event, and the record of the level
// being played that the end event reports. The game flow implements it over the
// analytics manager; play and the tutorial are handed it. Main thread only.
class IGameplayEvents {
 public:
  virtual ~IGameplayEvents() = default;

  // "game_start": resets GameSession() first; `source` is why the level was loaded
  // ("home", "next_level", "restart", "game_over").
  virtual void TrackGameStart(int level, std::string_view source) = 0;
  // "game_end" with `result` ("completed", "no_more_move", "time_up") and GameSession().
  virtual void TrackGameEnd(std::string_view result) = 0;
  virtual void TrackTutorialStart() = 0;
  virtual void TrackTutorialStep(int step) = 0;
  virtual void TrackTutorialComplete() = 0;
  // "resource_event": `flow` is "increase" or "decrease", `source` the cause ("use_item",
  // "revive_fullholder", ...), `before` and `after` the amounts around the change.
  virtual void TrackResourceEvent(std::string_view flow, ResourceID resource,
                                  std::string_view source, int before, int after) = 0;
  // The record of the level being played; lives as long as the implementation.
  virtual TrackGameSessionData& GameSession() = 0;
};

}  // namespace Game
