#pragma once

#include "engine/core/Math.h"

namespace engine {

class Collider;
class RigidBody;
class Transform;

// What a ray cast hit: the collider, the world point and surface normal (unit length), the
// distance from the ray's origin, and the collider's body (null for a static collider) and
// transform (the body's when there is one, else the collider's own).
struct RaycastHit {
  engine::Collider* Collider = nullptr;
  Vector3 Point{0};
  Vector3 Normal{0, 1, 0};
  float Distance = 0;
  RigidBody* Rigidbody = nullptr;
  engine::Transform* Transform = nullptr;
};

}  // namespace engine
