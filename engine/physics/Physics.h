#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Layers.h"

namespace engine {

class PhysicsWorld;

// Physics queries and settings of the current world (World::Current()), for game code that
// does not hold its world: Physics::Raycast(ray, 1000, Layers::GetMask({"Ground"})). With no
// current world the queries hit nothing. Main thread only.
class Physics {
 public:
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = Infinity,
                                           uint32_t layerMask = Layers::All);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                            uint32_t layerMask = Layers::All);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static Vector3 Gravity();
  static void SetGravity(const Vector3& gravity);
  static void SyncTransforms();

 private:
  static PhysicsWorld* Current();
};

}  // namespace engine
