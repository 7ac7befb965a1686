#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Aabb.h"

namespace engine {

// A convex hull reduced to a few dozen points, the form a physics convex-hull collider
// wants. Every point is one of the input points, so the hull never reaches beyond the
// input; where the reduction drops detail it falls short of it by a few percent of the
// size, which a collision margin covers. Plain data, built once per model.
struct ConvexHull {
  static constexpr size_t DefaultMaxPoints = 64;

  std::vector<Vector3> Points;
  // Outward-wound triangles over Points; empty when the input is flat or smaller than a
  // tetrahedron, in which case Points still holds its extreme points.
  std::vector<uint32_t> Indices;
  Aabb Bounds;

  // Hull of `points` with at most `maxPoints` (at least 4) vertices. The points that add the
  // most volume are kept first, so a reduced hull still follows the outline.
  static ConvexHull FromPoints(std::span<const Vector3> points,
                               size_t maxPoints = DefaultMaxPoints);

  bool IsSolid() const { return !Indices.empty(); }
  // How far `p` lies outside the hull: the largest signed distance to a face plane (negative
  // inside). A hull without faces measures against its bounds instead.
  float DistanceOutside(const Vector3& p) const;
  double Volume() const;
  // Centre of the enclosed volume (the bounds centre for a hull without faces).
  Vector3 Centroid() const;
};

}  // namespace engine
