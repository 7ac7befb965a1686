#pragma once

#include "engine/core/Math.h"

namespace engine {

// A half-line from Origin along Direction (unit length when made through the constructor).
struct Ray {
  Vector3 Origin{0, 0, 0};
  Vector3 Direction{0, 0, 1};

  Ray() = default;
  Ray(const Vector3& origin, const Vector3& direction) : Origin(origin) {
    float len = glm::length(direction);
    Direction = len > 0 ? direction / len : Vector3(0, 0, 0);
  }
  Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

}  // namespace engine
