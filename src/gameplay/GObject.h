#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/models/Aabb.h"
#include "engine/scene/Component.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

namespace Game {

// The component on the root of every board object. It carries the object's identifier and
// switches the object between its two states:
// - on the board (OnReset): a dynamic body on the layer "IdleObject", collider on, touchable;
// - used (OnUsed): a kinematic body on "DragObject", collider off, on its way to or inside the
//   holder.
// While IsAnimation is set it flies towards its target, SpeedMoving world units per frame
// (not scaled by frame time), and on arrival snaps onto the target, shrinks to its holder scale
// and calls its arrival callback once. The model (mesh renderer and collider) sits on a child;
// the rigid body and collider are found on the object or a child when it awakes. Objects are
// made and recycled by the object factory. Main thread only.
class GObject : public engine::Component {
  VELMOTH_COMPONENT(GObject)

 public:
  // The object identifier ("[group]NNN"); equal identifiers match.
  std::string ID;
  // The object is flying to its target position.
  bool IsAnimation = false;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  // World bounds of the object's collider (empty while it is not in physics).
  engine::Aabb Bounds() const;
  // Back to a board object: local scale 1, dynamic body, not flying, no pending arrival,
  // touchable, collider on, highlight off.
  void OnReset();
  // Becomes a holder object: kinematic body, untouchable, collider off, highlight off.
  void OnUsed();
  // Scales to the holder scale on all axes over 0.3 s.
  void OnIdle();
  void EnableCollider(bool enabled);
  // Puts the object and all its descendants on "IdleObject" (true) or "DragObject" (false).
  void EnableTouch(bool enable);
  // Sets the rigid body's velocity in world units per second.
  void ApplyVelocity(const engine::Vector3& velocity);
  // Starts the flight to `target` (world position). A given callback replaces the pending
  // arrival callback; an empty one keeps it (an object shifted to another slot while it is
  // still flying keeps the pick's callback).
  void PrepareAddToHolder(const engine::Vector3& target,
                          std::function<void()> onReadyMoveHolder = {});
  // Highlight of a touched object: scale ScaleTouched and a green outline, or neither. A new
  // call replaces the running scale tween.
  void EnableHighlight(bool enabled);
  // Sets the local rotation to (0, rotation, 0) degrees.
  void SetRotation(float rotation);
  // Turns the object `rotation` degrees about its own up axis and presents it as `facing`
  // turns a front view: world rotation facing * (0, rotation, 0). With a camera's rotation
  // as `facing`, that camera sees the object as an unturned camera sees it upright.
  void SetRotation(float rotation, const engine::Quaternion& facing);

  bool IsHighlighted() const { return _highlighted; }
  const engine::Vector3& TargetPosition() const { return _targetPosition; }
  bool HasArrivalCallback() const { return static_cast<bool>(_onReadyOnHolder); }
  // Uniform scale of the object in the holder: 1 / the largest extent of its model.
  float ScaleInHolder();
  engine::RigidBody* Body() const { return _rigitBody; }
  engine::Collider* ObjectCollider() const { return _colider; }

  // Outline of a highlighted object.
  static constexpr float OutlineWidth = 2;
  static constexpr const char* OutlineColorHex = "B9E560";

 private:
  void FindParts();
  void SetOutline(bool enabled);

  engine::RigidBody* _rigitBody = nullptr;
  engine::Collider* _colider = nullptr;
  engine::Vector3 _targetPosition{0, 0, 0};
  std::function<void()> _onReadyOnHolder;
  float _scaleInHolder = 1;
  bool _scaleKnown = false;
  bool _highlighted = false;
  engine::TweenHandle _tweenScale;
  engine::TweenHandle _tweenIdle;
};

}  // namespace Game
