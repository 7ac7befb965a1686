#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Aabb.h"

namespace engine {

// One vertex as the renderer uploads it. Colour and gloss come baked from the material, so
// one shader draws any number of models in a single batch.
struct MeshVertex {
  Vector3 Position{0};
  Vector3 Normal{0, 1, 0};  // unit length
  Vector4 Color{1};         // RGBA in [0, 1], sRGB as written in the recipe
  float Gloss = 0;          // 0 matte .. 1 shiny
};

// An indexed triangle list. Triangles wind so that cross(b - a, c - a) points out of the
// surface, the same way as the vertex normals. Plain CPU data: any thread may build one;
// whoever draws it uploads a copy.
struct Mesh {
  std::vector<MeshVertex> Vertices;
  std::vector<uint32_t> Indices;  // three per triangle
  Aabb Bounds;                    // of the vertex positions; kept by RecalculateBounds()

  size_t TriangleCount() const { return Indices.size() / 3; }
  void RecalculateBounds();
  // Appends `other`, re-basing its indices; bounds grow to cover it.
  void Append(const Mesh& other);
  // Volume enclosed by the triangles (positive when they wind outward). Meaningful for
  // closed surfaces; overlapping closed parts count their overlap twice.
  double SignedVolume() const;
  double SurfaceArea() const;
};

}  // namespace engine
