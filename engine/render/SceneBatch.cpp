/*
 * Bakes many objects' meshes into one world-space vertex list and one index list, with a second,
 * position-only pair for shadow casting. Update compares the incoming objects with those kept from
 * the last call: a different set of meshes goes through Rebuild, which lays out the lists anew,
 * while a changed look or placement rewrites just that object's range. Bake writes the vertices
 * and MatchWinding keeps the triangle order right for mirrored transforms. The changed spans and
 * the two version counters record what differs from the previous call.
 */
#include "engine/render/SceneBatch.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {
namespace {

// An index past the mesh's vertices would make the GPU read another object's vertices or
// memory past the buffer.
bool IndicesFit(const Mesh& mesh) {
  const size_t n = mesh.Vertices.size();
  return std::none_of(mesh.Indices.begin(), mesh.Indices.end(), [n](uint32_t k) { return k >= n; });
}

// A negative determinant means the transform flips handedness. Scale (-1, 1, 1) gives -1 and
// mirrors; (-1, -1, 1) gives +1 and is just a half turn.
bool Mirrors(const Matrix4& model) {
  return glm::determinant(glm::mat3(model)) < 0.0f;
}

// Turns 0,1,2 into 0,2,1. A second call restores the order, and leftover indices that form no full
// triangle stay untouched.
void ReverseTriangles(std::vector<uint32_t>& indices, uint32_t first, uint32_t count) {
  for (uint32_t t = first; t + 2 < first + count; t += 3) std::swap(indices[t + 1], indices[t + 2]);
}

}  // namespace

// Compares exactly, so the smallest move counts as a change. Color2 is ignored while neither
// object uses it. The meshes are not compared here; Update has matched them beforehand.
bool BatchObject::SameLook(const BatchObject& o) const {
  return Model == o.Model && Color == o.Color && HasSecondColor == o.HasSecondColor &&
         (!HasSecondColor || Color2 == o.Color2) && Gloss == o.Gloss &&
         ReceiveShadows == o.ReceiveShadows;
}

void SceneBatch::Update(std::span<const BatchObject> objects) {
  _changed.clear();
  _changedShadow.clear();
  _updatedObjects = 0;
  bool sameMeshes = objects.size() == _objects.size();
  // Matched position by position, so the same objects in another order also cause a rebuild.
  for (size_t i = 0; sameMeshes && i < objects.size(); ++i)
    sameMeshes = objects[i].Source == _objects[i].Source &&
                 objects[i].ShadowSource == _objects[i].ShadowSource;
  if (!sameMeshes) {
    Rebuild(objects);
    return;
  }
  bool shadowMoved = false, windingChanged = false;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].SameLook(_objects[i])) continue;
    // Stored first, because Bake and MatchWinding read the object from _objects.
    _objects[i] = objects[i];
    if (Bake(i)) {
      shadowMoved = true;
      MarkChanged(_changedShadow, _ranges[i].ShadowFirstVertex, _ranges[i].ShadowVertexCount);
    }
    windingChanged |= MatchWinding(i);
    MarkChanged(_changed, _ranges[i].FirstVertex, _ranges[i].VertexCount);
  }
  if (shadowMoved) ++_shadowVersion;
  if (windingChanged) {
    // New index lists go up whole, and the vertices with them.
    ++_layoutVersion;
    ++_shadowVersion;
    _changed.assign(1, {0u, static_cast<uint32_t>(_vertices.size())});
    _changedShadow.assign(1, {0u, static_cast<uint32_t>(_shadowVertices.size())});
  }
}

void SceneBatch::Rebuild(std::span<const BatchObject> objects) {
  _objects.assign(objects.begin(), objects.end());
  _ranges.assign(objects.size(), {});
  _casters.assign(objects.size(), nullptr);
  _indices.clear();
  _shadowIndices.clear();
  size_t vertexCount = 0, shadowVertexCount = 0;
  auto reportBad = [this](const Mesh* mesh) {
    if (std::find(_badMeshes.begin(), _badMeshes.end(), mesh) != _badMeshes.end()) return;
    _badMeshes.push_back(mesh);
    Log::Error("Renderer: a mesh of {} vertices has an index past its end; it is not drawn",
               mesh->Vertices.size());
  };
  for (size_t i = 0; i < objects.size(); ++i) {
    const Mesh* mesh = objects[i].Source.get();
    // A skipped object keeps its slot with an empty range, so positions still line up with
    // _objects; Bake and MatchWinding return early on it.
    if (!mesh) continue;
    if (!IndicesFit(*mesh)) {
      reportBad(mesh);
      continue;
    }
    Range& r = _ranges[i];
    r.FirstVertex = static_cast<uint32_t>(vertexCount);
    r.VertexCount = static_cast<uint32_t>(mesh->Vertices.size());
    r.FirstIndex = static_cast<uint32_t>(_indices.size());
    r.IndexCount = static_cast<uint32_t>(mesh->Indices.size());
    // Indices are rebased onto the shared list: after a first mesh of 24 vertices, the second
    // mesh's index 5 becomes 29.
    for (uint32_t k : mesh->Indices) _indices.push_back(k + r.FirstVertex);
    vertexCount += mesh->Vertices.size();

    // A broken shadow mesh falls back to the object's own mesh, so the object still casts.
    const Mesh* caster = objects[i].ShadowSource.get();
    if (caster && !IndicesFit(*caster)) {
      reportBad(caster);
      caster = nullptr;
    }
    if (!caster) caster = mesh;
    _casters[i] = caster;
    r.ShadowFirstVertex = static_cast<uint32_t>(shadowVertexCount);
    r.ShadowVertexCount = static_cast<uint32_t>(caster->Vertices.size());
    r.ShadowFirstIndex = static_cast<uint32_t>(_shadowIndices.size());
    r.ShadowIndexCount = static_cast<uint32_t>(caster->Indices.size());
    for (uint32_t k : caster->Indices) _shadowIndices.push_back(k + r.ShadowFirstVertex);
    shadowVertexCount += caster->Vertices.size();
  }
  // Sized before any baking, since Bake writes through pointers into these lists.
  _vertices.resize(vertexCount);
  _shadowVertices.resize(shadowVertexCount);
  for (size_t i = 0; i < _objects.size(); ++i) {
    Bake(i);
    MatchWinding(i);
  }
  ++_layoutVersion;
  ++_shadowVersion;
  _changed.clear();
  _changedShadow.clear();
  if (vertexCount > 0) _changed.emplace_back(0u, static_cast<uint32_t>(vertexCount));
  if (shadowVertexCount > 0)
    _changedShadow.emplace_back(0u, static_cast<uint32_t>(shadowVertexCount));
}

bool SceneBatch::Bake(size_t index) {
  const BatchObject& o = _objects[index];
  const Range& r = _ranges[index];
  if (r.VertexCount == 0) return false;
  ++_updatedObjects;
  const Mesh& mesh = *o.Source;
  // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
  // normal (1, 1, 0) becomes (0.5, 1, 0), still square to the stretched surface direction (2, -1,
  // 0).
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(o.Model)));
  const bool gradient = o.HasSecondColor && !mesh.Bounds.IsEmpty();
  const float bottom = gradient ? mesh.Bounds.Min.y : 0.0f;
  const float height = gradient ? mesh.Bounds.Max.y - mesh.Bounds.Min.y : 0.0f;
  // A flat mesh has no height to divide by; zero here gives all its vertices the first colour.
  const float inverseHeight = height > 1e-6f ? 1.0f / height : 0.0f;
  const float gloss = std::clamp(o.Gloss, 0.0f, 1.0f);
  const float receive = o.ReceiveShadows ? 1.0f : 0.0f;
  BatchVertex* out = _vertices.data() + r.FirstVertex;
  for (const MeshVertex& v : mesh.Vertices) {
    out->Position = Vector3(o.Model * Vector4(v.Position, 1.0f));
    Vector3 n = normalMatrix * v.Normal;
    float length = glm::length(n);
    out->Normal = length > 1e-12f ? n / length : Vector3(0, 1, 0);
    Vector4 tint = o.Color;
    // The blend follows the mesh's own y, so it turns with the object. With bounds from -1 to 3, a
    // vertex at y = 0 gets a quarter of Color2.
    if (gradient)
      tint = glm::mix(o.Color, o.Color2,
                      std::clamp((v.Position.y - bottom) * inverseHeight, 0.0f, 1.0f));
    out->Color = v.Color * tint;
    out->Gloss = std::max(v.Gloss, gloss);
    out->ReceiveShadows = receive;
    ++out;
  }

  // The caster moves only with the transform; a new tint leaves it where it was.
  if (r.ShadowVertexCount == 0) return false;
  const Mesh& caster = *_casters[index];
  Vector3* shadowOut = _shadowVertices.data() + r.ShadowFirstVertex;
  bool moved = false;
  for (const MeshVertex& v : caster.Vertices) {
    Vector3 p = Vector3(o.Model * Vector4(v.Position, 1.0f));
    // Compared before the overwrite, as the list still holds the previous position.
    moved |= p != *shadowOut;
    *shadowOut++ = p;
  }
  return moved;
}

// Flips the indices only when the mirrored state differs from the one recorded in the range, so
// repeated calls with the same transform change nothing. Both lists flip together, as the caster
// shares the object's transform.
bool SceneBatch::MatchWinding(size_t index) {
  Range& r = _ranges[index];
  const bool mirrored = Mirrors(_objects[index].Model);
  if (mirrored == r.Mirrored || r.VertexCount == 0) return false;
  r.Mirrored = mirrored;
  ReverseTriangles(_indices, r.FirstIndex, r.IndexCount);
  ReverseTriangles(_shadowIndices, r.ShadowFirstIndex, r.ShadowIndexCount);
  return true;
}

void SceneBatch::MarkChanged(std::vector<std::pair<uint32_t, uint32_t>>& spans, uint32_t first,
                             uint32_t count) {
  if (count == 0) return;
  // Joins a span that starts where the last one ends: (0, 24) then (24, 8) becomes (0, 32). Only
  // the last span is checked, which suffices because Update visits ranges in rising order.
  if (!spans.empty() && spans.back().first + spans.back().second == first) {
    spans.back().second += count;
    return;
  }
  spans.emplace_back(first, count);
}

}  // namespace engine
