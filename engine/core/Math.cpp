/*
 * Converts between Euler angles, axes, directions and quaternions, and holds small interpolation
 * helpers. Euler and ToEuler share one rotation order, so changing the product in one means
 * deriving the other again. Inputs too short to give a direction yield the identity instead of a
 * division by zero.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quaternion Euler(const Vector3& d) {
  Quaternion qx = glm::angleAxis(d.x * Deg2Rad, Right);
  Quaternion qy = glm::angleAxis(d.y * Deg2Rad, Up);
  Quaternion qz = glm::angleAxis(d.z * Deg2Rad, Forward);
  return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative such as -1e-6 rounds to exactly 360, which must become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vector3 ToEuler(const Quaternion& qIn) {
  // R = Ry * Rx * Rz; read the angles back from the rotation matrix.
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  float m12 = m[2][1];  // row 1, col 2
  float sx = -m12;
  // Rounding can push the sine just past 1, where asin returns NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Both atan2 calls take terms scaled by cos x, which fade to noise near 90 degrees; 0.9999 is
  // reached at about 89.2.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold all of the remaining rotation into Y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  float len = glm::length(axis);
  if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
  return glm::angleAxis(degrees * Deg2Rad, axis / len);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  float len = glm::length(forward);
  if (len < 1e-6f) return Quaternion(1, 0, 0, 0);
  Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f)
    r = glm::cross(Vector3(0, 0, 1) == f ? Vector3(0, 1, 0) : Vector3(0, 0, 1), f);
  r = glm::normalize(r);
  // Already unit length, since f and r are perpendicular unit vectors.
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
  t = Clamp01(t);
  return a + (b - a) * t;
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
  Vector3 d = target - current;
  float dist = glm::length(d);
  // The zero test prevents 0/0 when maxDelta is negative. From 0 to 10 along X, a maxDelta of 3
  // gives 3, and 12 gives the target.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// The tolerance is relative, about 0.001 at 1000, with a floor near 9.5e-7 so that values around
// zero can still match.
bool Approximately(float a, float b) {
  return std::fabs(b - a) <
         std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}

}  // namespace engine::math
