#pragma once

#include <map>
#include <string>

#include "engine/scene/SceneRef.h"

namespace Game {

class GObject;

// The undo record one pick leaves behind: the picked object, the stars its collection
// earned (0 when it collected nothing) and, for a pick that completed a group, the slot
// numbers and identifiers of the group's members that were already in the holder. The
// object is held by reference, so a record never names a destroyed object.
struct RevertData {
  int Stars = 0;
  engine::SceneRef<GObject> SelectItem;
  std::map<int, std::string> HolderItems;
};

}  // namespace Game
