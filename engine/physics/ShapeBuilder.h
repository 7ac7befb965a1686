#pragma once

// Backend-only: includes Bullet (through ColliderState.h). Included by engine/physics .cpp
// files only.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ColliderState.h"

namespace engine {

struct ConvexHull;

// Makes the Bullet shape of a collider from its settings and its transform's scale: boxes,
// spheres and capsules as Bullet's own, hulls (and meshes under a body) as TightHullShape,
// other meshes as triangle meshes. One per physics world; it keeps the reduced collision
// points of the hulls bodies use, so the copies of one model share them.
class ShapeBuilder {
 public:
  // Hull margin of a body's hull, at most (thin hulls get less; static shapes none).
  static constexpr float HullMargin = 0.04f;
  // Collision cost grows with a hull's points (every support query scans them all); this
  // many keep a model's outline to within a few percent of its size, inside the margin.
  static constexpr size_t BodyHullPoints = 24;

  // Replaces `cs.Shape` (and its triangles) with one built for a body (`forBody`) or for a
  // static collider, and records what it was built from. Leaves no shape for an empty mesh
  // or hull.
  void Build(ColliderState& cs, bool forBody);

 private:
  // At most BodyHullPoints of `hull`'s points, reduced once per hull.
  const std::vector<Vector3>& ReducedPoints(const std::shared_ptr<const ConvexHull>& hull);

  struct ReducedHull {
    std::weak_ptr<const ConvexHull> Source;
    std::vector<Vector3> Points;
  };
  std::unordered_map<const ConvexHull*, ReducedHull> _reducedHulls;
};

}  // namespace engine
