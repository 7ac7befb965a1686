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

// Builds a checked recipe (ModelRecipe::FromJson). Any thread; a few milliseconds for a
// model of a few thousand triangles.
Model BuildModel(const ModelRecipe& recipe, size_t maxHullPoints = ConvexHull::DefaultMaxPoints);

}  // namespace engine
