#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Math.h"

namespace engine {

// Axis-aligned bounding box. A default box is empty (Min above Max) until a point is added.
struct Aabb {
  Vector3 Min{std::numeric_limits<float>::max()};
  Vector3 Max{std::numeric_limits<float>::lowest()};

  bool IsEmpty() const { return Min.x > Max.x || Min.y > Max.y || Min.z > Max.z; }
  Vector3 Center() const { return (Min + Max) * 0.5f; }
  Vector3 Size() const { return IsEmpty() ? Vector3(0) : Max - Min; }
  Vector3 Extents() const { return Size() * 0.5f; }
  float LargestSide() const {
    Vector3 s = Size();
    return std::max({s.x, s.y, s.z});
  }

  void Encapsulate(const Vector3& p) {
    Min = glm::min(Min, p);
    Max = glm::max(Max, p);
  }
  void Encapsulate(const Aabb& other) {
    if (other.IsEmpty()) return;
    Encapsulate(other.Min);
    Encapsulate(other.Max);
  }
  // True when p lies inside the box grown by `tolerance` on every side.
  bool Contains(const Vector3& p, float tolerance = 0) const {
    return p.x >= Min.x - tolerance && p.y >= Min.y - tolerance && p.z >= Min.z - tolerance &&
           p.x <= Max.x + tolerance && p.y <= Max.y + tolerance && p.z <= Max.z + tolerance;
  }
};

}  // namespace engine
