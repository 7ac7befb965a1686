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
  // What the object casts into the shadow map: a coarser stand-in for Source, or null to
  // cast Source itself. Only its positions and triangles are used.
  std::shared_ptr<const Mesh> ShadowSource;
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
// nothing); a different list of meshes rebuilds the whole batch. Beside it a second,
// positions-only list holds what each object casts into the shadow map (its shadow mesh,
// or its own). Triangles keep their winding on screen under a mirroring transform, so
// passes may cull back faces. Owned by the Renderer, updated once per frame on the main
// thread before any pass draws; plain CPU data.
class SceneBatch {
 public:
  // Where one object's triangles sit in Indices() and its vertices in Vertices().
  struct Range {
    uint32_t FirstIndex = 0;
    uint32_t IndexCount = 0;
    uint32_t FirstVertex = 0;
    uint32_t VertexCount = 0;
    // The same for the object's triangles in ShadowIndices() and ShadowVertices().
    uint32_t ShadowFirstIndex = 0;
    uint32_t ShadowIndexCount = 0;
    uint32_t ShadowFirstVertex = 0;
    uint32_t ShadowVertexCount = 0;
    // The transform mirrors, and the object's triangles are stored in reversed order.
    bool Mirrored = false;
  };

  // Brings the batch up to `objects` (in this order; Objects() follows it). A mesh whose
  // indices reach past its vertices is left out (logged once per mesh) and gets an empty
  // range.
  void Update(std::span<const BatchObject> objects);

  const std::vector<BatchVertex>& Vertices() const { return _vertices; }
  const std::vector<uint32_t>& Indices() const { return _indices; }
  const std::vector<Range>& Objects() const { return _ranges; }
  const std::vector<Vector3>& ShadowVertices() const { return _shadowVertices; }
  const std::vector<uint32_t>& ShadowIndices() const { return _shadowIndices; }
  // Changes whenever Indices() or ShadowIndices() (and the vertex layout) changed in the
  // last Update().
  uint64_t LayoutVersion() const { return _layoutVersion; }
  // Changes whenever what the shadow map shows may have changed: a caster moved, or the
  // layout changed. A new colour leaves it as it was.
  uint64_t ShadowVersion() const { return _shadowVersion; }
  // Vertex spans [first, first + count) rewritten by the last Update(), merged where they
  // touch; the whole list after a rebuild.
  const std::vector<std::pair<uint32_t, uint32_t>>& ChangedVertices() const { return _changed; }
  // The same for ShadowVertices().
  const std::vector<std::pair<uint32_t, uint32_t>>& ChangedShadowVertices() const {
    return _changedShadow;
  }
  // Objects re-transformed by the last Update().
  int UpdatedObjects() const { return _updatedObjects; }

 private:
  void Rebuild(std::span<const BatchObject> objects);
  // Writes the object's world-space vertices; true when its shadow vertices moved.
  bool Bake(size_t index);
  // Reverses the order of the object's triangles when its transform started or stopped
  // mirroring; true when it did.
  bool MatchWinding(size_t index);
  static void MarkChanged(std::vector<std::pair<uint32_t, uint32_t>>& spans, uint32_t first,
                          uint32_t count);

  std::vector<BatchObject> _objects;
  std::vector<Range> _ranges;
  // The mesh each object casts: its shadow mesh, or its own.
  std::vector<const Mesh*> _casters;
  std::vector<BatchVertex> _vertices;
  std::vector<uint32_t> _indices;
  std::vector<Vector3> _shadowVertices;
  std::vector<uint32_t> _shadowIndices;
  std::vector<std::pair<uint32_t, uint32_t>> _changed;
  std::vector<std::pair<uint32_t, uint32_t>> _changedShadow;
  std::vector<const Mesh*> _badMeshes;
  uint64_t _layoutVersion = 0;
  uint64_t _shadowVersion = 0;
  int _updatedObjects = 0;
};

}  // namespace engine
