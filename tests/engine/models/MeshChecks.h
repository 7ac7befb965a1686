#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "engine/models/Mesh.h"

namespace models_test {

// Checks that a mesh is a closed surface: once vertices at the same place are merged, every
// directed edge is matched by exactly one edge the other way. Returns a description of the
// first problem, or an empty string.
inline std::string ClosedSurfaceProblem(const engine::Mesh& mesh) {
  using Key = std::tuple<long, long, long>;
  std::map<Key, uint32_t> weld;
  std::vector<uint32_t> id(mesh.Vertices.size());
  const float cell = std::max(mesh.Bounds.LargestSide(), 1e-6f) * 1e-5f;
  for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
    const engine::Vector3& p = mesh.Vertices[i].Position;
    Key k{std::lround(p.x / cell), std::lround(p.y / cell), std::lround(p.z / cell)};
    id[i] = weld.try_emplace(k, static_cast<uint32_t>(weld.size())).first->second;
  }
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  for (size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
    uint32_t v[3] = {id[mesh.Indices[t]], id[mesh.Indices[t + 1]], id[mesh.Indices[t + 2]]};
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;  // collapsed sliver
    for (int e = 0; e < 3; ++e) ++edges[{v[e], v[(e + 1) % 3]}];
  }
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    int other = back == edges.end() ? 0 : back->second;
    if (count != other)
      return "edge used " + std::to_string(count) + " times one way and " + std::to_string(other) +
             " times the other";
  }
  return {};
}

// Every normal has unit length.
inline bool NormalsAreUnit(const engine::Mesh& mesh) {
  for (const engine::MeshVertex& v : mesh.Vertices)
    if (!(std::fabs(glm::length(v.Normal) - 1.0f) < 1e-3f)) return false;
  return true;
}

}  // namespace models_test
