#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Aabb.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "src/gameplay/PlayAreaAnchors.h"

namespace engine {
class SceneObject;
}

namespace Game {

class GObject;
class IGameController;

// The walled play area and the list of objects in play on it. It sits on the root of the board
// asset; the play controller sets it up once, after which it fits its four walls to the free
// part of the screen. The list is the board's own record of what is in play (an object flying
// to the holder leaves it at once, one thrown back enters it again); win and hint decisions
// use the list, not the scene. An object is listed at most once. The list holds references,
// not pointers: an object destroyed behind the board's back (by a scene unload, a tear-down)
// drops out of it, so no answer ever names a dead object (its entry stays until the list is
// emptied by Setup or ClearObjects). Main thread only.
class GBoard : public engine::Component {
  VELMOTH_COMPONENT(GBoard)

 public:
  // Centre around which a level's objects are dropped; (0, 0, 0) until the walls are fitted.
  engine::Vector3 CenterBoard{0, 0, 0};

  void Fields(engine::FieldVisitor& v) override;

  // The listed objects that are still alive, in list order.
  std::vector<GObject*> Objects() const;
  // How many listed objects are still alive.
  size_t ObjectCount() const;
  // The four walls (the asset sets them).
  void SetWalls(engine::SceneObject* up, engine::SceneObject* down, engine::SceneObject* left,
                engine::SceneObject* right);
  // Keeps the controller (which must outlive the board), empties the list and fits the walls.
  void Setup(IGameController* gameController, const PlayAreaAnchors& anchors);
  // Refits the bottom wall only (the banner changed); CenterBoard stays.
  void UpdatePositon(const PlayAreaAnchors& anchors);
  // World bounds of the bottom wall's collider (the wall between the play area and the
  // holder); empty without one.
  engine::Aabb BottomWallBounds() const;
  // The play area between the walls' inner faces (the anchor lines): x from the left to the
  // right wall, z from the bottom to the top wall, y from 0 (the ground) to the top of the
  // bottom wall. Empty while a wall is missing.
  engine::Aabb InnerArea() const;
  // Lists `obj` and makes it a board object again (OnReset). An object already listed is
  // left as it is, so nothing is listed, and later given back to the factory, twice.
  void AddObject(GObject* obj);
  // Takes `obj` off the list if it is there.
  void RemoveObject(GObject* obj);
  bool Contains(const GObject* obj) const;
  // Gives every listed object still alive back to the factory, then empties the list.
  void ClearObjects();
  // The listed objects with identifier `hintID`, in list order; for an empty `hintID` those
  // with the identifier of the first listed object (none on an empty board).
  std::vector<GObject*> GetHintObjects(const std::string& hintID) const;

 private:
  // Fits the wall to the ground point under `anchor`; false (wall unchanged) without a hit.
  bool FitWall(engine::SceneObject* wall, const engine::Vector2& anchor, bool alongZ,
               const char* name);

  engine::SceneObject* _tranBlockUp = nullptr;
  engine::SceneObject* _tranBlockDown = nullptr;
  engine::SceneObject* _tranBlockLeft = nullptr;
  engine::SceneObject* _tranBlockRight = nullptr;
  IGameController* _gameController = nullptr;
  std::vector<engine::SceneRef<GObject>> _objects;
};

}  // namespace Game
