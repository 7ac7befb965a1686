#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/SceneObject.h"

namespace Game {

class GameplayController;

// One board object that a touch can pick now, and where to touch it.
struct PickableObject {
  // The object's scene id: the same while it stays on the board, so a driver can name it.
  engine::ObjectId Object = 0;
  // Its identifier ("[group]NNN"); equal identifiers match.
  std::string ID;
  // A screen point (pixels, origin bottom-left) where the play's own pick, the ray cast a
  // touch makes, finds this object and no control of the screens takes the touch.
  engine::Vector2 ScreenPoint{0};
  // The tutorial rings it: while a tutorial runs it is the only pick allowed.
  bool TutorialTarget = false;
  // Its body has come to rest, so the point stays good until something moves it.
  bool Resting = false;
};

// The board as a player sees it: which listed objects a touch would pick and where. For each
// object on the board's list (in list order) it tries points over the object's projected
// bounds, nearest the middle first, and keeps the first one where the player controller's
// own ray cast (PlayerController::ObjectUnder) hits that very object and no button of a
// canvas lies over it; an object covered everywhere is left out. A bot and the debug channel
// share it. Nothing is changed. Main thread, between frames (physics current).
class PickableObjects {
 public:
  // Empty while the controller has no board, player or gameplay camera.
  static std::vector<PickableObject> List(const GameplayController& controller);
};

}  // namespace Game
