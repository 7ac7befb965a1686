#include "engine/render/SceneBatch.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

bool BatchObject::SameLook(const BatchObject& o) const {
  return Model == o.Model && Color == o.Color && HasSecondColor == o.HasSecondColor &&
         (!HasSecondColor || Color2 == o.Color2) && Gloss == o.Gloss &&
         ReceiveShadows == o.ReceiveShadows;
}

void SceneBatch::Update(std::span<const BatchObject> objects) {
  _changed.clear();
  _updatedObjects = 0;
  bool sameMeshes = objects.size() == _objects.size();
  for (size_t i = 0; sameMeshes && i < objects.size(); ++i)
    sameMeshes = objects[i].Source == _objects[i].Source;
  if (!sameMeshes) {
    Rebuild(objects);
    return;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].SameLook(_objects[i])) continue;
    _objects[i] = objects[i];
    Bake(i);
    MarkChanged(_ranges[i].FirstVertex, _ranges[i].VertexCount);
  }
}

void SceneBatch::Rebuild(std::span<const BatchObject> objects) {
  _objects.assign(objects.begin(), objects.end());
  _ranges.assign(objects.size(), {});
  _indices.clear();
  size_t vertexCount = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    const Mesh* mesh = objects[i].Source.get();
    if (!mesh) continue;
    // An index past the mesh's vertices would make the GPU read another object's vertices
    // or memory past the buffer.
    const size_t n = mesh->Vertices.size();
    if (std::any_of(mesh->Indices.begin(), mesh->Indices.end(),
                    [n](uint32_t k) { return k >= n; })) {
      if (std::find(_badMeshes.begin(), _badMeshes.end(), mesh) == _badMeshes.end()) {
        _badMeshes.push_back(mesh);
        Log::Error("Renderer: a mesh of {} vertices has an index past its end; it is not drawn", n);
      }
      continue;
    }
    Range& r = _ranges[i];
    r.FirstVertex = static_cast<uint32_t>(vertexCount);
    r.VertexCount = static_cast<uint32_t>(n);
    r.FirstIndex = static_cast<uint32_t>(_indices.size());
    r.IndexCount = static_cast<uint32_t>(mesh->Indices.size());
    for (uint32_t k : mesh->Indices) _indices.push_back(k + r.FirstVertex);
    vertexCount += n;
  }
  _vertices.resize(vertexCount);
  for (size_t i = 0; i < _objects.size(); ++i) Bake(i);
  ++_layoutVersion;
  _changed.clear();
  if (vertexCount > 0) _changed.emplace_back(0u, static_cast<uint32_t>(vertexCount));
}

void SceneBatch::Bake(size_t index) {
  const BatchObject& o = _objects[index];
  const Range& r = _ranges[index];
  if (r.VertexCount == 0) return;
  ++_updatedObjects;
  const Mesh& mesh = *o.Source;
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(o.Model)));
  const bool gradient = o.HasSecondColor && !mesh.Bounds.IsEmpty();
  const float bottom = gradient ? mesh.Bounds.Min.y : 0.0f;
  const float height = gradient ? mesh.Bounds.Max.y - mesh.Bounds.Min.y : 0.0f;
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
    if (gradient)
      tint = glm::mix(o.Color, o.Color2,
                      std::clamp((v.Position.y - bottom) * inverseHeight, 0.0f, 1.0f));
    out->Color = v.Color * tint;
    out->Gloss = std::max(v.Gloss, gloss);
    out->ReceiveShadows = receive;
    ++out;
  }
}

void SceneBatch::MarkChanged(uint32_t first, uint32_t count) {
  if (count == 0) return;
  if (!_changed.empty() && _changed.back().first + _changed.back().second == first) {
    _changed.back().second += count;
    return;
  }
  _changed.emplace_back(first, count);
}

}  // namespace engine
