#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace Game {

// Ray casts against the ground layer, as the board, the holder and the level loader place
// things on the play area.
class GroundCast {
 public:
  // Longest ray the play area casts, in world units.
  static constexpr float MaxDistance = 1000;
  // Where the ray from `camera` through `screenPoint` (pixels, origin bottom-left) meets the
  // ground; nothing without a camera or a hit.
  static std::optional<engine::Vector3> FromScreen(const engine::Camera* camera,
                                                   const engine::Vector2& screenPoint);
  // Where the ray from `origin` towards `towards` meets the ground, with its distance.
  struct Hit {
    engine::Vector3 Point;
    float Distance;
  };
  static std::optional<Hit> Towards(const engine::Vector3& origin, const engine::Vector3& towards);
};

}  // namespace Game
