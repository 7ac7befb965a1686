#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/models/Mesh.h"

namespace engine {

// One vertex of the merged scene: already in world space, with the material's tint and
// gloss and the object's shadow flag baked in, so a single draw shows any mix of meshes.
struct BatchVertex {
  Vector3 Position{0};
  Vector3 Normal{0, 1, 0};
  Vector4 Color{1};
  float Gloss = 0;
  float ReceiveShadows = 1;  // 1 or 0
};

// One lit object of a frame as the batch needs it.
struct BatchObject {
  std::shared_ptr<const Mesh> Source;
  Matrix4 Model{1.0f};
  Vector4 Color{1.0f};
  // Tint at the top of the mesh's bounds, blended in from Color at the bottom when set.
  bool HasSecondColor = false;
  Vector4 Color2{1.0f};
  float Gloss = 0;  // the surface is at least this glossy
  bool ReceiveShadows = true;

  bool SameLook(const BatchObject& other) const;
};

// Every lit object of the scene merged into one world-space vertex list and one index list,
// object after object, so each pass draws any subset of them in one call whatever the
// number of distinct meshes. Update() compares the frame's objects with the last frame's
// and re-transforms only those whose placement or look changed (a settled pile costs
// nothing); a different list of meshes rebuilds the whole batch. Owned by the Renderer,
// updated once per frame on the main thread before any pass draws; plain CPU data.
class SceneBatch {
 public:
  // Where one object's triangles sit in Indices() and its vertices in Vertices().
  struct Range {
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
    uint32_t FirstVertex = 0;
    uint32_t VertexCount = 0;
  };

  // Brings the batch up to `objects` (in this order; Objects() follows it). A mesh whose
  // indices reach past its vertices is left out (logged once per mesh) and gets an empty
  // range.
  void Update(std::span<const BatchObject> objects);

  const std::vector<BatchVertex>& Vertices() const { return _vertices; }
  const std::vector<uint32_t>& Indices() const { return _indices; }
  const std::vector<Range>& Objects() const { return _ranges; }
  // Changes whenever Indices() (and the vertex layout) changed in the last Update().
  uint64_t LayoutVersion() const { return _layoutVersion; }
  // Vertex spans [first, first + count) rewritten by the last Update(), merged where they
  // touch; the whole list after a rebuild.
  const std::vector<std::pair<uint32_t, uint32_t>>& ChangedVertices() const { return _changed; }
  // Objects re-transformed by the last Update().
  int UpdatedObjects() const { return _updatedObjects; }

 private:
  void Rebuild(std::span<const BatchObject> objects);
  void Bake(size_t index);
  void MarkChanged(uint32_t first, uint32_t count);

  std::vector<BatchObject> _objects;
  std::vector<Range> _ranges;
  std::vector<BatchVertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<std::pair<uint32_t, uint32_t>> _changed;
  std::vector<const Mesh*> _badMeshes;
  uint64_t _layoutVersion = 0;
  int _updatedObjects = 0;
};

}  // namespace engine
