/*
 * Turns four screen anchors into wall positions and keeps the record of which objects are in play.
 * Setup stores the controller before anything else because FitWall reads the camera from it. The
 * fitted walls are then the source for CenterBoard and InnerArea. Objects enter through AddObject,
 * which also resets them, and leave singly through RemoveObject or, on their way back to the
 * factory, through ClearObjects.
 */
#include "src/gameplay/GBoard.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GroundCast.h"
#include "src/gameplay/IGameController.h"
#include "src/objects/IObjectFactory.h"

namespace Game {

void GBoard::Fields(engine::FieldVisitor& v) {
  v.Ref("_tranBlockUp", _tranBlockUp);
  v.Ref("_tranBlockDown", _tranBlockDown);
  v.Ref("_tranBlockLeft", _tranBlockLeft);
  v.Ref("_tranBlockRight", _tranBlockRight);
  v.Field("CenterBoard", CenterBoard);
}

void GBoard::SetWalls(engine::SceneObject* up, engine::SceneObject* down, engine::SceneObject* left,
                      engine::SceneObject* right) {
  _tranBlockUp = up;
  _tranBlockDown = down;
  _tranBlockLeft = left;
  _tranBlockRight = right;
}

void GBoard::Setup(IGameController* gameController, const PlayAreaAnchors& anchors) {
  _gameController = gameController;
  // Only forgets the objects. Giving them back is the work of ClearObjects, which has to run
  // before this if any are still listed.
  _objects.clear();
  // Both results are kept because the centre reads both walls: if either is unset or could not be
  // fitted, CenterBoard keeps its former value. With the walls at z = -4 and z = 6 it becomes 0.6
  // * 2 = 1.2, a little past the midpoint 1.
  bool up = FitWall(_tranBlockUp, anchors.BlockUp, true, "up");
  FitWall(_tranBlockLeft, anchors.BlockLeft, false, "left");
  bool down = FitWall(_tranBlockDown, anchors.BlockDown, true, "down");
  FitWall(_tranBlockRight, anchors.BlockRight, false, "right");
  // Slightly towards the top of the area: objects dropped there settle nearer the middle.
  if (up && down)
    CenterBoard = 0.6f * (_tranBlockDown->GetTransform().Position() +
                          _tranBlockUp->GetTransform().Position());
}

void GBoard::UpdatePositon(const PlayAreaAnchors& anchors) {
  FitWall(_tranBlockDown, anchors.BlockDown, true, "down");
}

engine::Aabb GBoard::BottomWallBounds() const {
  auto* collider = _tranBlockDown ? _tranBlockDown->GetComponent<engine::Collider>() : nullptr;
  return collider ? collider->Bounds() : engine::Aabb{};
}

engine::Aabb GBoard::InnerArea() const {
  engine::Aabb area;
  if (!_tranBlockUp || !_tranBlockDown || !_tranBlockLeft || !_tranBlockRight) return area;
  const engine::Aabb wall = BottomWallBounds();
  area.Min = {_tranBlockLeft->GetTransform().Position().x, 0,
              _tranBlockDown->GetTransform().Position().z};
  // Without a collider on the bottom wall the height falls to 0; x and z still come from the wall
  // positions.
  area.Max = {_tranBlockRight->GetTransform().Position().x, wall.IsEmpty() ? 0 : wall.Max.y,
              _tranBlockUp->GetTransform().Position().z};
  return area;
}

bool GBoard::FitWall(engine::SceneObject* wall, const engine::Vector2& anchor, bool alongZ,
                     const char* name) {
  if (!wall) {
    engine::Log::Warning("GBoard: the {} wall is not set in the board asset", name);
    return false;
  }
  auto point =
      GroundCast::FromScreen(_gameController ? _gameController->CameraGameplay() : nullptr, anchor);
  if (!point) {
    engine::Log::Warning("GBoard: no ground under the {} anchor ({}, {}); wall left in place", name,
                         anchor.x, anchor.y);
    return false;
  }
  // Only one coordinate of the ground point is used, so the upper and lower walls stay on x = 0
  // and the side walls on z = 0, wherever along the wall the anchor lies.
  wall->GetTransform().SetPosition(alongZ ? engine::Vector3(0, 0, point->z)
                                          : engine::Vector3(point->x, 0, 0));
  return true;
}

std::vector<GObject*> GBoard::Objects() const {
  std::vector<GObject*> out;
  out.reserve(_objects.size());
  for (const auto& ref : _objects)
    if (GObject* obj = ref.Get()) out.push_back(obj);
  return out;
}

size_t GBoard::ObjectCount() const {
  return static_cast<size_t>(std::count_if(_objects.begin(), _objects.end(),
                                           [](const auto& ref) { return ref.IsAlive(); }));
}

void GBoard::AddObject(GObject* obj) {
  VELMOTH_ASSERT(obj != nullptr, "adding no object to the board");
  // Returns before OnReset, so an object already in play keeps its motion, scale and layer.
  if (Contains(obj)) return;
  _objects.emplace_back(obj);
  obj->OnReset();
}

void GBoard::RemoveObject(GObject* obj) {
  auto it = std::find_if(_objects.begin(), _objects.end(),
                         [obj](const auto& ref) { return obj && ref.Names(obj); });
  // Erasing keeps the others in order, which Objects and GetHintObjects pass on to their callers.
  if (it != _objects.end()) _objects.erase(it);
}

bool GBoard::Contains(const GObject* obj) const {
  return obj && std::any_of(_objects.begin(), _objects.end(),
                            [obj](const auto& ref) { return ref.Names(obj); });
}

void GBoard::ClearObjects() {
  // Taken first, so that a factory reaching back into the board sees an empty list.
  std::vector<engine::SceneRef<GObject>> objects = std::move(_objects);
  // A moved-from vector has unspecified contents, so it is emptied explicitly.
  _objects.clear();
  // Dead entries go first, so that the error below counts only objects that were still there to
  // return.
  std::erase_if(objects, [](const auto& ref) { return !ref.IsAlive(); });
  IObjectFactory* factory = _gameController ? _gameController->GFactory() : nullptr;
  if (!factory) {
    if (!objects.empty())
      engine::Log::Error("GBoard: no object factory; {} board objects not returned",
                         objects.size());
    return;
  }
  // Each is looked at when its turn comes: one the factory destroyed meanwhile is skipped.
  for (const auto& ref : objects)
    if (GObject* obj = ref.Get()) factory->StoreObject3D(&obj->GetTransform());
}

std::vector<GObject*> GBoard::GetHintObjects(const std::string& hintID) const {
  std::vector<GObject*> out;
  std::vector<GObject*> objects = Objects();
  // The next line reads the first object, so one must exist when no identifier is given. With an
  // identifier, an empty board simply matches nothing.
  if (objects.empty() && hintID.empty()) return out;
  // Listed identifiers A, B, A with an empty hintID give both A objects.
  const std::string& id = hintID.empty() ? objects.front()->ID : hintID;
  for (GObject* obj : objects)
    if (obj->ID == id) out.push_back(obj);
  return out;
}

}  // namespace Game
