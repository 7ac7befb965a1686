/*
 * Casts rays that can hit only the ground layer, either from a camera through a screen point or
 * from one world point towards another, and gives back the hit or nothing.
 */
#include "src/gameplay/GroundCast.h"

#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Layers.h"
#include "src/core/C.h"

namespace Game {

namespace {
uint32_t GroundMask() {
  return engine::Layers::Mask(engine::Layers::NameToLayer(C::GameLayer::LayerGround));
}
}  // namespace

std::optional<engine::Vector3> GroundCast::FromScreen(const engine::Camera* camera,
                                                      const engine::Vector2& screenPoint) {
  if (!camera) return std::nullopt;
  auto hit =
      engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint), MaxDistance, GroundMask());
  if (!hit) return std::nullopt;
  return hit->Point;
}

// `towards` only sets the direction, so the hit may lie beyond it: from (0, 10, 0) towards (0, 8,
// 0), ground at y = 0 is hit at distance 10.
std::optional<GroundCast::Hit> GroundCast::Towards(const engine::Vector3& origin,
                                                   const engine::Vector3& towards) {
  engine::Vector3 direction = towards - origin;
  float length = glm::length(direction);
  // Points that coincide give no direction, and dividing by their length would break the ray.
  if (length < 0.00001f) return std::nullopt;
  auto hit =
      engine::Physics::Raycast(engine::Ray{origin, direction / length}, MaxDistance, GroundMask());
  if (!hit) return std::nullopt;
  return Hit{hit->Point, hit->Distance};
}

}  // namespace Game
