/*
 * Measures and joins indexed triangle meshes. Volume and area walk the index list three at a time
 * and read positions only; the bounds follow the vertices through Append or a full recalculation.
 */
#include "engine/models/Mesh.h"

namespace engine {

void Mesh::RecalculateBounds() {
  Bounds = Aabb{};
  for (const MeshVertex& v : Vertices) Bounds.Encapsulate(v.Position);
}

void Mesh::Append(const Mesh& other) {
  // Taken before the insert: with 10 vertices already here, index 0 of `other` becomes 10.
  const auto base = static_cast<uint32_t>(Vertices.size());
  Vertices.insert(Vertices.end(), other.Vertices.begin(), other.Vertices.end());
  Indices.reserve(Indices.size() + other.Indices.size());
  for (uint32_t i : other.Indices) Indices.push_back(base + i);
  for (const MeshVertex& v : other.Vertices) Bounds.Encapsulate(v.Position);
}

double Mesh::SignedVolume() const {
  double sum = 0;
  for (size_t t = 0; t + 2 < Indices.size(); t += 3) {
    glm::dvec3 a = Vertices[Indices[t]].Position;
    glm::dvec3 b = Vertices[Indices[t + 1]].Position;
    glm::dvec3 c = Vertices[Indices[t + 2]].Position;
    // Six times the signed volume of the tetrahedron between the origin and this triangle; over a
    // closed surface the excess cancels out.
    sum += glm::dot(a, glm::cross(b, c));
  }
  return sum / 6.0;
}

double Mesh::SurfaceArea() const {
  double sum = 0;
  for (size_t t = 0; t + 2 < Indices.size(); t += 3) {
    glm::dvec3 a = Vertices[Indices[t]].Position;
    glm::dvec3 b = Vertices[Indices[t + 1]].Position;
    glm::dvec3 c = Vertices[Indices[t + 2]].Position;
    sum += glm::length(glm::cross(b - a, c - a)) * 0.5;
  }
  return sum;
}

}  // namespace engine
