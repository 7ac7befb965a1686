#pragma once

#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "src/autoplay/PlayView.h"
#include "src/core/ResourceID.h"

namespace Game {

class GameplayController;
class GObject;
class PlayerProfile;

// Looks at a level in play the way a player's eyes do and reports it as a PlayView: which
// board objects are in sight, each with a screen point where a touch picks it (found by the
// same ray cast the touch input uses, PlayerController::ObjectUnder, so a point it gives is
// one a touch there really picks), the holder's identifiers and free slots, the countdown,
// and the boosters the play screen would accept now with their stock from the profile.
// Read-only; main thread, between frames.
class BoardObserver {
 public:
  static PlayView Observe(const GameplayController& controller, const PlayerProfile& profile);
  // A screen point where `obj` is the first touchable thing under the finger: the middle of
  // its top or a point around it; none when it is covered there or not on the board.
  static std::optional<engine::Vector2> PointOn(const GameplayController& controller,
                                                const GObject& obj);
  // The screen point of the play screen's button for booster `type`, or none.
  static std::optional<engine::Vector2> BoosterPoint(const GameplayController& controller,
                                                     ResourceID type);
};

}  // namespace Game
