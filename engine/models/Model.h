#pragma once

#include <cstdint>
#include <vector>

#include "engine/models/Aabb.h"
#include "engine/models/ConvexHull.h"
#include "engine/models/Mesh.h"

namespace engine {

struct ModelRecipe;

// A built model: one mesh with per-vertex colours, the convex hull a collider uses and the
// bounds, all centred on the bounds' centre and scaled so the largest side equals the
// recipe's size. Plain data; build once, share read-only.
struct Model {
  // The triangles each recipe part (and its mirrored twin) contributed, in part order.
  struct PartRange {
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
  };

  engine::Mesh Mesh;
  ConvexHull Hull;
  Aabb Bounds;
  std::vector<PartRange> Parts;
};

// How finely curved parts are tessellated, by their size on the finished model: a part
// whose largest side is `s` world units gets about CircleSegmentsPerUnit * sqrt(s)
// segments around a full circle (the silhouette error then stays under a pixel at a
// portrait phone's board scale), scaled down from what its recipe writes and never above
// it. Rings and sides shrink in the same proportion. Full() keeps every count as written.
struct ModelDetail {
  // The count the shapes' defaults write for a full circle (24 segments).
  static constexpr float WrittenCircleSegments = 24.0f;
  float CircleSegmentsPerUnit = 14.0f;
  static ModelDetail Full() { return {0.0f}; }
  // For the stand-in a shadow map draws: a soft shadow of a board object does not show
  // its full silhouette, so about a third of the segments do.
  static ModelDetail ShadowCaster() { return {6.0f}; }
  // The share of the written tessellation for a part of largest side `partSize`, 0..1.
  float For(float partSize) const;
};

// Builds a checked recipe (ModelRecipe::FromJson). Any thread; a few milliseconds for a
// model of a few thousand triangles.
Model BuildModel(const ModelRecipe& recipe, size_t maxHullPoints = ConvexHull::DefaultMaxPoints,
                 ModelDetail detail = {});

}  // namespace engine
