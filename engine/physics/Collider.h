#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/models/Aabb.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
class RigidBody;

// The kinds of collision shape, one per collider class.
enum class ColliderKind : int32_t { Box, Sphere, Capsule, Mesh, ConvexHull };

// Base of every collider: a collision shape placed at the object's transform (position,
// rotation, and scale), offset by Center in the object's local space.
//
// A collider belongs to the nearest enabled RigidBody on its object or an ancestor; the
// colliders of one body form one compound. A collider without a body is static. It takes part
// in physics and ray casts while it is active and enabled, on the layer of its own object.
// Shape settings are properties: a change rebuilds the shape before the next step or query.
class Collider : public Component {
 public:
  ~Collider() override;

  virtual ColliderKind Kind() const = 0;

  const Vector3& Center() const { return _center; }
  void SetCenter(const Vector3& center);
  // A trigger takes part in ray casts but pushes nothing.
  bool IsTrigger() const { return _isTrigger; }
  void SetTrigger(bool trigger);
  // Friction in [0, 1+] and bounciness in [0, 1]; a compound body uses its first collider's.
  float Friction() const { return _friction; }
  void SetFriction(float friction);
  float Bounciness() const { return _bounciness; }
  void SetBounciness(float bounciness);

  // The rigid body this collider moves with, or null when it is static or not in physics.
  RigidBody* AttachedRigidbody() const { return _attachedBody; }
  // World-space bounds of the shape as physics sees it; empty while not in physics.
  Aabb Bounds() const;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Bumped by every shape change; physics compares it with the version it built.
  uint64_t ShapeVersion() const { return _shapeVersion; }

 protected:
  // Subclasses call this after changing anything that shapes the collider.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;

  Vector3 _center{0, 0, 0};
  bool _isTrigger = false;
  float _friction = 0.6f;
  float _bounciness = 0;
  uint64_t _shapeVersion = 1;
  PhysicsWorld* _physics = nullptr;  // set while registered
  RigidBody* _attachedBody = nullptr;
};

}  // namespace engine
