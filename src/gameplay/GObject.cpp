/*
 * Moves one object between two states, free on the board under physics and held without it, and
 * carries out the flight into the holder. OnUsed takes it out of physics and PrepareAddToHolder
 * sets the target; Update then steps towards it, and on arrival OnIdle starts the change to holder
 * size and the callback runs. OnReset returns it to the board state, even in mid-flight.
 * _tweenIdle and _tweenScale both write the object's scale, so OnIdle and OnReset stop whatever
 * the two were doing.
 */
#include "src/gameplay/GObject.h"

#include <utility>

#include "engine/core/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/core/C.h"

namespace Game {

namespace {

void SetLayerRecursively(engine::SceneObject& object, int layer) {
  // The collider may sit on a descendant, so the whole subtree changes layer together.
  object.SetLayer(layer);
  for (engine::Transform* child : object.GetTransform().Children())
    SetLayerRecursively(child->Object(), layer);
}

}  // namespace

void GObject::Fields(engine::FieldVisitor& v) {
  v.Field("ID", ID);
  // A copy of a flying object flies on to the same target; the arrival callback belongs to
  // the pick that started the flight and stays with the original.
  v.Field("IsAnimation", IsAnimation);
  v.Field("_targetPosition", _targetPosition);
}

void GObject::Awake() {
  FindParts();
  // Called for its cache; the result is not needed here.
  ScaleInHolder();
}

void GObject::FindParts() {
  // A part once found is kept. OnReset and OnUsed call this again, so they also work before Awake
  // has run.
  if (!_rigitBody) _rigitBody = Object().GetComponentInChildren<engine::RigidBody>(true);
  if (!_colider) _colider = Object().GetComponentInChildren<engine::Collider>(true);
}

float GObject::ScaleInHolder() {
  if (_scaleKnown) return _scaleInHolder;
  auto* renderer = Object().GetComponentInChildren<engine::MeshRenderer>(true);
  // Without a renderer or usable bounds nothing is cached, so a later call measures again.
  if (!renderer) return _scaleInHolder;
  engine::Aabb bounds = renderer->WorldBounds();
  if (bounds.IsEmpty()) return _scaleInHolder;
  // Measured at the object's own size, whatever scale it shows right now.
  engine::Vector3 scale = GetTransform().LossyScale();
  engine::Vector3 size = bounds.Size();
  // A model 4 units long while shown at scale 2 counts as 2, which gives a holder scale of 0.5 and
  // a largest side of 1 unit in the holder. Axes scaled to almost 0 are left out, as dividing by
  // them would blow up the size.
  float largest = 0;
  for (int axis = 0; axis < 3; ++axis)
    if (scale[axis] > 1e-6f) largest = std::max(largest, size[axis] / scale[axis]);
  if (largest > 1e-6f) {
    _scaleInHolder = 1.0f / largest;
    _scaleKnown = true;
  }
  return _scaleInHolder;
}

void GObject::Update() {
  if (!IsAnimation) return;
  engine::Transform& t = GetTransform();
  engine::Vector3 position = t.Position();
  engine::Vector3 toTarget = _targetPosition - position;
  float distance = glm::length(toTarget);
  // At the target there is no direction to normalize; zero avoids dividing by 0 and still lets the
  // arrival check below succeed.
  engine::Vector3 d = distance < 0.00001f ? engine::Vector3(0) : toTarget / distance;
  position += d * C::AnimationConfig::SpeedMoving;
  t.SetPosition(position);
  // Catches the last partial step and a small overshoot alike. With SpeedMoving at 0.5 and 1.2
  // units to go, two calls leave 0.7 and then 0.2, and the object snaps to the target.
  if (glm::length(_targetPosition - position) <= C::AnimationConfig::SpeedMoving) {
    OnIdle();
    t.SetPosition(_targetPosition);
    IsAnimation = false;
    // Cleared before the call: the callback may start a new flight with a new callback.
    auto onReady = std::move(_onReadyOnHolder);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
    _onReadyOnHolder = nullptr;
    if (onReady) onReady();
  }
}

engine::Aabb GObject::Bounds() const {
  return _colider ? _colider->Bounds() : engine::Aabb{};
}

void GObject::OnReset() {
  FindParts();
  // A tween left running would pull the object towards its holder size again after the scale is
  // set to 1.
  _tweenIdle.Kill();
  GetTransform().SetLocalScale(engine::Vector3(1));
  if (_rigitBody) _rigitBody->SetKinematic(false);
  IsAnimation = false;
  // A board object has no flight, so no arrival may fire later for an old pick.
  _onReadyOnHolder = nullptr;
  EnableTouch(true);
  EnableCollider(true);
  // Also replaces a highlight tween still running with one that ends at scale 1.
  EnableHighlight(false);
}

void GObject::OnUsed() {
  FindParts();
  if (_rigitBody) {
    // Stopped and then made kinematic, so that physics does not carry the object off while Update
    // moves it.
    _rigitBody->SetVelocity(engine::Vector3(0));
    _rigitBody->SetAngularVelocity(engine::Vector3(0));
    _rigitBody->SetKinematic(true);
  }
  EnableTouch(false);
  EnableCollider(false);
  EnableHighlight(false);
}

void GObject::OnIdle() {
  // The holder scale wins over a highlight scale still on its way back to 1.
  _tweenScale.Kill();
  _tweenIdle.Kill();
  _tweenIdle = engine::DoScale(GetTransform(), ScaleInHolder(), 0.3f);
}

void GObject::EnableCollider(bool enabled) {
  if (_colider) _colider->SetEnabled(enabled);
}

void GObject::EnableTouch(bool enable) {
  SetLayerRecursively(Object(), enable
                                    ? engine::Layers::NameToLayer(C::GameLayer::LayerIdleObject)
                                    : engine::Layers::NameToLayer(C::GameLayer::LayerDragObject));
}

void GObject::ApplyVelocity(const engine::Vector3& velocity) {
  // A kinematic body is not driven by its velocity, so OnReset has to come first, as in
  // GHolder::Throw.
  if (_rigitBody) _rigitBody->SetVelocity(velocity);
}

void GObject::PrepareAddToHolder(const engine::Vector3& target,
                                 std::function<void()> onReadyMoveHolder) {
  IsAnimation = true;
  // An empty callback does not erase a pending one: an object redirected from slot 2 to slot 3 in
  // flight still reports the arrival its pick asked for.
  if (onReadyMoveHolder) _onReadyOnHolder = std::move(onReadyMoveHolder);
  _targetPosition = target;
}

void GObject::EnableHighlight(bool enabled) {
  _tweenScale.Kill();
  _tweenScale =
      engine::DoScale(GetTransform(), enabled ? C::AnimationConfig::ScaleTouched : 1.0f, 0.3f);
  _tweenScale.OnComplete([this] { _tweenScale = {}; });
  _highlighted = enabled;
  SetOutline(enabled);
}

void GObject::SetOutline(bool enabled) {
  // Parsed once, on the first call; if the text gives no colour, white is used.
  static const engine::Color color =
      engine::Color::FromHex(OutlineColorHex).value_or(engine::Color::White());
  for (auto* renderer : Object().GetComponentsInChildren<engine::MeshRenderer>(true)) {
    renderer->Outlined = enabled;
    if (enabled) {
      renderer->OutlineColor = color;
      renderer->OutlineWidth = OutlineWidth;
    }
  }
}

void GObject::SetRotation(float rotation) {
  GetTransform().SetLocalEulerAngles(engine::Vector3(0, rotation, 0));
}

void GObject::SetRotation(float rotation, const engine::Quaternion& facing) {
  // The right-hand factor applies first: the object spins about its own y axis and the result is
  // then turned to the facing. Swapped, it would spin about the world's y axis instead.
  GetTransform().SetRotation(facing * engine::math::Euler(0, rotation, 0));
}

}  // namespace Game
