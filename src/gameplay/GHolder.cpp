/*
 * Links the slot map to the movement of the objects. Adding, restoring and removing change
 * _itemInHolders first, then send the objects that moved over flying to their new slots. A picked
 * or restored object goes through OnUsed, which takes it out of physics; a thrown one goes through
 * OnReset in Throw, which hands it back. The callbacks of the throws run later through WaitFor,
 * whereas AddObject's callback travels with the object and runs on arrival. Setup has to come
 * before these, since camera and factory are reached through the controller.
 */
#include "src/gameplay/GHolder.h"

#include <algorithm>
#include <utility>

#include "engine/camera/Camera.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "src/core/C.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GroundCast.h"
#include "src/gameplay/IGameController.h"
#include "src/gameplay/ThrowArc.h"
#include "src/objects/IObjectFactory.h"

namespace Game {

void GHolder::Fields(engine::FieldVisitor& v) {
  v.Ref("_objSlots", _objSlots);
}

void GHolder::Awake() {
  _collider = GetComponent<engine::Collider>();
  _itemInHolders.Resize(static_cast<int>(_objSlots.size()));
}

void GHolder::SetSlotMarkers(std::vector<engine::SceneObject*> markers) {
  _objSlots = std::move(markers);
  _itemInHolders.Resize(static_cast<int>(_objSlots.size()));
}

void GHolder::Setup(IGameController* controller, const engine::Vector2& holderAnchor) {
  _gameController = controller;
  // Needs the controller stored above, whose camera is used to find the ground point.
  UpdatePosition(holderAnchor);
  _itemInHolders.Resize(static_cast<int>(_objSlots.size()));
}

void GHolder::UpdatePosition(const engine::Vector2& screenPoint) {
  auto point = GroundCast::FromScreen(_gameController ? _gameController->CameraGameplay() : nullptr,
                                      screenPoint);
  if (!point) {
    engine::Log::Warning(
        "GHolder: no ground under the holder anchor ({}, {}); holder left in place", screenPoint.x,
        screenPoint.y);
    return;
  }
  GetTransform().SetPosition(engine::Vector3(0, 0.1f, point->z));
}

void GHolder::Reset() {
  // Drops the objects without returning them; StoreObject3Ds is the one that gives them to the
  // factory.
  _itemInHolders.Clear();
}

void GHolder::StoreObject3Ds() {
  // Taken before the factory is looked up, so the slots end up empty even when nothing can be
  // returned.
  std::vector<GObject*> items = _itemInHolders.TakeAll();
  IObjectFactory* factory = _gameController ? _gameController->GFactory() : nullptr;
  if (!factory) {
    if (!items.empty())
      engine::Log::Error("GHolder: no object factory; {} held objects not returned", items.size());
    return;
  }
  for (GObject* obj : items) factory->StoreObject3D(&obj->GetTransform());
}

std::string GHolder::GetHintObjectID() const {
  return _itemInHolders.HintID();
}

engine::Vector3 GHolder::GetSlotPosition(int index) const {
  VELMOTH_ASSERT(index >= 0 && index < static_cast<int>(_objSlots.size()),
                 "holder slot index out of range");
  engine::Camera* camera = _gameController ? _gameController->CameraGameplay() : nullptr;
  engine::SceneObject* marker = _objSlots[static_cast<size_t>(index)];
  if (!camera || !marker) return engine::Vector3(0);
  engine::Vector3 c = camera->GetTransform().Position();
  engine::Vector3 m = marker->GetTransform().Position();
  if (!GroundCast::Towards(c, m)) return engine::Vector3(0);
  float distance = glm::length(m - c);
  // Stops one unit short of the marker: from a camera 10 units away, the slot position lies 9
  // units along the ray.
  return c + (m - c) / distance * (distance - 1.0f);
}

bool GHolder::AddObject(GObject* obj, std::function<void()> onComplete) {
  std::vector<Slots::Move> moved;
  auto slot = _itemInHolders.Insert(obj, moved);
  if (!slot) return false;
  obj->OnUsed();
  // These flights carry no callback, so a neighbour still on its way keeps the one it was picked
  // with and runs it at its new slot.
  FlyToSlots(moved);
  obj->PrepareAddToHolder(GetSlotPosition(*slot), std::move(onComplete));
  return true;
}

bool GHolder::RevertObject(int index, GObject* obj) {
  std::vector<Slots::Move> moved;
  auto slot = _itemInHolders.InsertAt(index, obj, moved);
  if (!slot) return false;
  FlyToSlots(moved);
  obj->OnUsed();
  obj->PrepareAddToHolder(GetSlotPosition(*slot));
  return true;
}

void GHolder::ThrowAllObjectsOutHolder(std::function<void(std::vector<GObject*>)> onComplete) {
  std::vector<GObject*> thrown = _itemInHolders.TakeAll();
  for (GObject* obj : thrown) Throw(*obj);
  // Started even for an empty holder, whose callback then gets an empty list.
  StartRoutine(WaitFor(ThrowSeconds, [thrown, cb = std::move(onComplete)] {
    if (cb) cb(thrown);
  }));
}

bool GHolder::ThrowTargetObjectOutHolder(GObject* obj, std::function<void(bool)> onComplete) {
  std::vector<Slots::Move> moved;
  bool thrown = _itemInHolders.Remove(obj, moved).has_value();
  if (thrown) {
    Throw(*obj);
    FlyToSlots(moved);
    if (PlaySfxThrowObject) PlaySfxThrowObject();
  }
  StartRoutine(WaitFor(ThrowSeconds, [thrown, cb = std::move(onComplete)] {
    if (cb) cb(thrown);
  }));
  return thrown;
}

void GHolder::ThrowFromSlot(GObject* obj, int slot) {
  if (!obj || _objSlots.empty()) return;
  // The check above keeps the upper bound from being -1, for which std::clamp is undefined. With 7
  // slots, slot 9 becomes 6.
  slot = std::clamp(slot, 0, static_cast<int>(_objSlots.size()) - 1);
  // Throw starts from the current position, so the object is placed first.
  obj->GetTransform().SetPosition(GetSlotPosition(slot));
  Throw(*obj);
}

void GHolder::Throw(GObject& obj) {
  // Makes the body dynamic again and ends any flight; otherwise GObject::Update would go on
  // pulling the object towards its slot.
  obj.OnReset();
  if (!_throwLanding) {
    obj.ApplyVelocity(engine::Vector3(0, 0, ThrowSpeed));
    return;
  }
  const ThrowLanding& landing = *_throwLanding;
  engine::Transform& t = obj.GetTransform();
  const engine::Vector3 from = t.Position();
  // Half the largest side of the model at board size.
  const float radius = 0.5f / obj.ScaleInHolder();
  // Raised by the radius, so that the object's centre is aimed above the ground. A slot at x = 2.5
  // shifts the aim by 2.
  engine::Vector3 aim(landing.Aim.x + from.x * ThrowSpread, landing.Aim.y + radius, landing.Aim.z);
  if (!landing.Area.IsEmpty()) {
    for (int axis : {0, 2}) {
      const float lo = landing.Area.Min[axis] + radius;
      const float hi = landing.Area.Max[axis] - radius;
      // Keeps half the object's size clear of both walls: an area from -3 to 3 with radius 0.5
      // allows -2.5 to 2.5. An object too large to fit gets the middle, since std::clamp needs lo
      // <= hi.
      aim[axis] = lo <= hi ? std::clamp(aim[axis], lo, hi) : landing.Area.Center()[axis];
    }
  }
  const float gravity = -engine::Physics::Gravity().y;
  const ThrowArc::Launch launch = ThrowArc::Solve(from, aim, landing.Wall, radius, gravity);
  // The velocity was solved for launch.Start, so the object has to stand there when it is pushed.
  t.SetPosition(launch.Start);
  obj.ApplyVelocity(launch.Velocity);
  if (engine::RigidBody* body = obj.Body()) body->SetAngularVelocity(engine::Vector3(0));
}

void GHolder::FlyToSlots(const std::vector<Slots::Move>& moves) {
  for (const Slots::Move& move : moves) move.Item->PrepareAddToHolder(GetSlotPosition(move.Slot));
}

void GHolder::Update() {
  if (_gameController && (_gameController->IsOver() || _gameController->IsPause())) return;
  // The factor 60 makes the step SpeedMoving at 60 frames per second and twice that at 30, so the
  // spin looks equally fast. One shared angle keeps all held objects turning in step.
  _rotation += C::AnimationConfig::SpeedMoving * engine::Time::DeltaTime() * 60.0f;
  const engine::Quaternion facing = Facing();
  for (GObject* obj : _itemInHolders.Items()) obj->SetRotation(_rotation, facing);
}

engine::Quaternion GHolder::Facing() const {
  engine::Camera* camera = _gameController ? _gameController->CameraGameplay() : nullptr;
  return camera ? camera->GetTransform().Rotation() : engine::Quaternion(1, 0, 0, 0);
}

// Both parameters are taken by value, so they live in the coroutine's frame during the wait.
engine::Routine GHolder::WaitFor(float seconds, std::function<void()> callback) {
  co_await engine::Seconds(seconds);
  if (callback) callback();
}

}  // namespace Game
