#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

// Left-handed, Y up, +Z forward; angles in degrees at every public boundary.
using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace math {

constexpr float Deg2Rad = 0.017453292519943295f;
constexpr float Rad2Deg = 57.29577951308232f;

inline const Vector3 Forward{0, 0, 1};
inline const Vector3 Up{0, 1, 0};
inline const Vector3 Right{1, 0, 0};

// Rotation from Euler angles in degrees, applied about Z, then X, then Y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
  return Euler(Vector3{x, y, z});
}
// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of Euler().
Vector3 ToEuler(const Quaternion& q);
// Rotation of `degrees` about `axis`.
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation that looks along `forward` with `up` as near to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
// Point-by-point linear interpolation with t clamped to [0, 1].
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
float Lerp(float a, float b, float t);
// Moves `current` towards `target` by at most `maxDelta`, never past it.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
float Clamp01(float v);
bool Approximately(float a, float b);

}  // namespace math
}  // namespace engine
