#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <btBulletCollisionCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/BodyState.h"

namespace engine {

class Collider;
struct Mesh;

// One collider as the physics world knows it: its built shape and where it sits in its
// Bullet object. Owned by the world from Register to Unregister.
struct ColliderState {
  Collider* Owner = nullptr;
  BodyState* Body = nullptr;                // where it is attached; null: nowhere yet
  std::unique_ptr<BodyState> OwnStatic;     // its own Bullet object when static
  std::unique_ptr<btCollisionShape> Shape;  // null when it has no shape (empty mesh)
  std::unique_ptr<btTriangleMesh> Triangles;
  std::shared_ptr<const Mesh> HullSource;  // mesh the cached hull was made from
  size_t HullLimit = 0;                    // and the most points it was allowed
  std::vector<Vector3> HullPoints;
  uint64_t BuiltVersion = 0;
  Vector3 BuiltScale{0};
  bool BuiltForBody = false;
  int Layer = 0;
  // Pose relative to the body's transform when it was built (compound placement).
  Vector3 RelativePosition{0};
  Quaternion RelativeRotation{1, 0, 0, 0};
  // What the last sync saw (Transform::ChangeStamp): of the transforms from the collider up
  // to its body's (or the root, when static), which fix its owner and its relative pose; of
  // the whole chain, which fixes its scale; and the world's body registrations then.
  uint64_t SeenStamp = 0;
  uint64_t SeenScaleStamp = 0;
  uint64_t SeenBodies = 0;
};

}  // namespace engine
