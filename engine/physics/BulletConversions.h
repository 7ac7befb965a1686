#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files and the physics
// backend headers, never from outside engine/physics.

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace engine {

// Conversions between the engine's glm types and Bullet's. Inline: the world converts
// every moving body's pose each step.
inline btVector3 ToBt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
// Normalised: Bullet's quaternions drift a little from unit length as bodies turn.
inline Quaternion FromBt(const btQuaternion& q) {
  return glm::normalize(Quaternion(q.w(), q.x(), q.y(), q.z()));
}
inline btTransform Pose(const Vector3& p, const Quaternion& q) {
  return btTransform(ToBt(q), ToBt(p));
}

}  // namespace engine
