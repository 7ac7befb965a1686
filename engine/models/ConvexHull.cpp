#include "engine/models/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Assert.h"

namespace engine {
namespace {

struct Face {
  uint32_t A, B, C;
  glm::dvec3 Normal;
  double Offset;  // plane: dot(Normal, x) == Offset
  bool Alive = true;
};

Face MakeFace(const std::vector<glm::dvec3>& p, uint32_t a, uint32_t b, uint32_t c) {
  glm::dvec3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
  double len = glm::length(n);
  n = len > 0 ? n / len : glm::dvec3(0);
  return Face{a, b, c, n, glm::dot(n, p[a])};
}

double Distance(const Face& f, const glm::dvec3& x) {
  return glm::dot(f.Normal, x) - f.Offset;
}

uint64_t EdgeKey(uint32_t a, uint32_t b) {
  return (uint64_t(a) << 32) | b;
}

// Unique points, welded on a grid far finer than any detail a model has.
std::vector<glm::dvec3> Weld(std::span<const Vector3> points, const Vector3& origin, double cell) {
  std::vector<glm::dvec3> out;
  std::unordered_set<uint64_t> seen;
  seen.reserve(points.size() * 2);
  for (const Vector3& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
    // Cells counted from the box corner stay within 21 bits each for a cell of 1e-6 × size.
    auto q = [&](float v, float o) {
      return uint64_t(std::llround((double(v) - o) / cell)) & 0x1FFFFF;
    };
    uint64_t key = (q(p.x, origin.x) << 42) | (q(p.y, origin.y) << 21) | q(p.z, origin.z);
    if (seen.insert(key).second) out.emplace_back(p);
  }
  return out;
}

// The points extreme along a spread of directions: every vertex of a hull worth keeping is
// among them, and the hull search then works on hundreds of points instead of thousands.
std::vector<uint32_t> SupportPoints(const std::vector<glm::dvec3>& p, int directions) {
  std::vector<uint32_t> picked;
  std::unordered_set<uint32_t> seen;
  const double golden = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
  for (int i = 0; i < directions; ++i) {
    double y = 1.0 - 2.0 * (i + 0.5) / directions;
    double r = std::sqrt(std::max(0.0, 1.0 - y * y));
    glm::dvec3 d(std::cos(golden * i) * r, y, std::sin(golden * i) * r);
    uint32_t best = 0;
    double bestDot = glm::dot(p[0], d);
    for (uint32_t k = 1; k < p.size(); ++k) {
      double v = glm::dot(p[k], d);
      if (v > bestDot) bestDot = v, best = k;
    }
    if (seen.insert(best).second) picked.push_back(best);
  }
  return picked;
}

ConvexHull FlatHull(const std::vector<glm::dvec3>& p, size_t maxPoints) {
  ConvexHull hull;
  std::vector<uint32_t> keep =
      p.size() <= maxPoints ? std::vector<uint32_t>{} : SupportPoints(p, 64);
  if (keep.empty())
    for (uint32_t i = 0; i < p.size(); ++i) keep.push_back(i);
  if (keep.size() > maxPoints) keep.resize(maxPoints);
  for (uint32_t i : keep) {
    hull.Points.emplace_back(p[i]);
    hull.Bounds.Encapsulate(hull.Points.back());
  }
  return hull;
}

}  // namespace

ConvexHull ConvexHull::FromPoints(std::span<const Vector3> input, size_t maxPoints) {
  VELMOTH_ASSERT(maxPoints >= 4, "a convex hull needs room for at least four points");
  Aabb box;
  for (const Vector3& v : input)
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) box.Encapsulate(v);
  if (box.IsEmpty()) return {};
  const double scale = std::max<double>(box.LargestSide(), 1e-12);
  std::vector<glm::dvec3> all = Weld(input, box.Min, scale * 1e-6);
  if (all.size() < 4) return FlatHull(all, maxPoints);

  std::vector<glm::dvec3> p;
  if (all.size() > 256) {
    for (uint32_t i : SupportPoints(all, 600)) p.push_back(all[i]);
  } else {
    p = std::move(all);
  }
  // Points less than `eps` outside the hull are not worth a vertex. Which faces a new point
  // sees is decided far more finely: a face it sees by less than `eps` but is left standing
  // makes a dent, and a thin new face next to it can lever that dent up to the size of the
  // model in later steps.
  const double eps = scale * 1e-6;
  const double seeEps = scale * 1e-11;

  // Starting tetrahedron: the widest pair of axis extremes, the point farthest from their
  // line, the point farthest from the plane of those three.
  uint32_t ext[6] = {0, 0, 0, 0, 0, 0};
  for (uint32_t i = 0; i < p.size(); ++i)
    for (int axis = 0; axis < 3; ++axis) {
      if (p[i][axis] < p[ext[axis * 2]][axis]) ext[axis * 2] = i;
      if (p[i][axis] > p[ext[axis * 2 + 1]][axis]) ext[axis * 2 + 1] = i;
    }
  uint32_t i0 = ext[0], i1 = ext[1];
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b)
      if (glm::distance(p[ext[a]], p[ext[b]]) > glm::distance(p[i0], p[i1]))
        i0 = ext[a], i1 = ext[b];
  glm::dvec3 lineDir = glm::normalize(p[i1] - p[i0]);
  uint32_t i2 = i0;
  double best = 0;
  for (uint32_t i = 0; i < p.size(); ++i) {
    glm::dvec3 d = p[i] - p[i0];
    double dist = glm::length(d - lineDir * glm::dot(d, lineDir));
    if (dist > best) best = dist, i2 = i;
  }
  if (best <= eps * 10) return FlatHull(p, maxPoints);
  Face base = MakeFace(p, i0, i1, i2);
  uint32_t i3 = i0;
  best = 0;
  for (uint32_t i = 0; i < p.size(); ++i) {
    double dist = std::fabs(Distance(base, p[i]));
    if (dist > best) best = dist, i3 = i;
  }
  if (best <= eps * 10) return FlatHull(p, maxPoints);

  std::vector<Face> faces;
  if (Distance(base, p[i3]) > 0) std::swap(i1, i2);
  faces.push_back(MakeFace(p, i0, i1, i2));
  faces.push_back(MakeFace(p, i0, i3, i1));
  faces.push_back(MakeFace(p, i1, i3, i2));
  faces.push_back(MakeFace(p, i2, i3, i0));
  std::vector<bool> onHull(p.size(), false);
  onHull[i0] = onHull[i1] = onHull[i2] = onHull[i3] = true;
  size_t hullCount = 4;

  // Furthest point first: each step adds the point farthest outside the current hull, so
  // stopping at maxPoints keeps the points that matter most.
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  std::unordered_set<uint64_t> edgeSet;
  std::unordered_map<uint64_t, uint32_t> edgeFace;
  while (hullCount < maxPoints) {
    uint32_t far = 0;
    double farDist = eps;
    for (uint32_t i = 0; i < p.size(); ++i) {
      if (onHull[i]) continue;
      for (const Face& f : faces) {
        if (!f.Alive) continue;
        double d = Distance(f, p[i]);
        if (d > farDist) farDist = d, far = i;
      }
    }
    if (farDist <= eps) break;

    // The faces the new point sees, grown from the one it is farthest above through shared
    // edges. Rounding can make a face far from that region pass the test as well; taking it
    // would cut the hull along two horizons and leave a dent that later steps build on.
    edgeFace.clear();
    for (uint32_t fi = 0; fi < faces.size(); ++fi) {
      const Face& f = faces[fi];
      edgeFace[EdgeKey(f.A, f.B)] = fi;
      edgeFace[EdgeKey(f.B, f.C)] = fi;
      edgeFace[EdgeKey(f.C, f.A)] = fi;
    }
    uint32_t seed = 0;
    double seedDist = -1;
    for (uint32_t fi = 0; fi < faces.size(); ++fi) {
      double d = Distance(faces[fi], p[far]);
      if (d > seedDist) seedDist = d, seed = fi;
    }
    edges.clear();
    edgeSet.clear();
    std::vector<uint32_t> stack{seed};
    faces[seed].Alive = false;
    while (!stack.empty()) {
      const Face f = faces[stack.back()];
      stack.pop_back();
      for (auto [a, b] : {std::pair{f.A, f.B}, std::pair{f.B, f.C}, std::pair{f.C, f.A}}) {
        edges.emplace_back(a, b);
        edgeSet.insert(EdgeKey(a, b));
        auto across = edgeFace.find(EdgeKey(b, a));
        if (across == edgeFace.end()) continue;
        Face& next = faces[across->second];
        if (next.Alive && Distance(next, p[far]) > seeEps) {
          next.Alive = false;
          stack.push_back(across->second);
        }
      }
    }
    // A horizon edge in line with the new point would give a face without area and without
    // a direction, which no later point can see and remove. The face beyond such an edge
    // holds the new point in its plane, so it goes as well and the horizon moves past it.
    for (bool grown = true; grown;) {
      grown = false;
      for (size_t e = 0; e < edges.size(); ++e) {
        auto [a, b] = edges[e];
        if (edgeSet.count(EdgeKey(b, a))) continue;
        glm::dvec3 along = p[b] - p[a];
        double offLine = glm::length(glm::cross(along, p[far] - p[a])) / glm::length(along);
        if (offLine > seeEps * 100) continue;
        auto across = edgeFace.find(EdgeKey(b, a));
        if (across == edgeFace.end() || !faces[across->second].Alive) continue;
        Face& next = faces[across->second];
        next.Alive = false;
        for (auto [c, d] :
             {std::pair{next.A, next.B}, std::pair{next.B, next.C}, std::pair{next.C, next.A}}) {
          edges.emplace_back(c, d);
          edgeSet.insert(EdgeKey(c, d));
        }
        grown = true;
      }
    }
    for (auto [a, b] : edges)
      if (!edgeSet.count(EdgeKey(b, a))) faces.push_back(MakeFace(p, a, b, far));
    onHull[far] = true;
    ++hullCount;
    std::erase_if(faces, [](const Face& f) { return !f.Alive; });
  }

  ConvexHull hull;
  std::unordered_map<uint32_t, uint32_t> remap;
  for (const Face& f : faces) {
    for (uint32_t v : {f.A, f.B, f.C}) {
      auto [it, inserted] = remap.try_emplace(v, static_cast<uint32_t>(hull.Points.size()));
      if (inserted) {
        hull.Points.emplace_back(p[v]);
        hull.Bounds.Encapsulate(hull.Points.back());
      }
      hull.Indices.push_back(it->second);
    }
  }
  return hull;
}

float ConvexHull::DistanceOutside(const Vector3& x) const {
  if (Indices.empty()) {
    if (Bounds.IsEmpty()) return std::numeric_limits<float>::infinity();
    Vector3 outside = glm::max(Bounds.Min - x, x - Bounds.Max);
    return std::max({outside.x, outside.y, outside.z});
  }
  double worst = -std::numeric_limits<double>::infinity();
  for (size_t t = 0; t + 2 < Indices.size(); t += 3) {
    glm::dvec3 a = Points[Indices[t]], b = Points[Indices[t + 1]], c = Points[Indices[t + 2]];
    glm::dvec3 n = glm::cross(b - a, c - a);
    double len = glm::length(n);
    if (len <= 0) continue;
    worst = std::max(worst, glm::dot(n / len, glm::dvec3(x) - a));
  }
  return static_cast<float>(worst);
}

double ConvexHull::Volume() const {
  if (Indices.empty()) return 0;
  glm::dvec3 o = Points[0];
  double sum = 0;
  for (size_t t = 0; t + 2 < Indices.size(); t += 3) {
    glm::dvec3 a = glm::dvec3(Points[Indices[t]]) - o, b = glm::dvec3(Points[Indices[t + 1]]) - o,
               c = glm::dvec3(Points[Indices[t + 2]]) - o;
    sum += glm::dot(a, glm::cross(b, c));
  }
  return sum / 6.0;
}

Vector3 ConvexHull::Centroid() const {
  if (Indices.empty()) return Bounds.IsEmpty() ? Vector3(0) : Bounds.Center();
  glm::dvec3 o = Points[0];
  glm::dvec3 weighted(0);
  double total = 0;
  for (size_t t = 0; t + 2 < Indices.size(); t += 3) {
    glm::dvec3 a = glm::dvec3(Points[Indices[t]]) - o, b = glm::dvec3(Points[Indices[t + 1]]) - o,
               c = glm::dvec3(Points[Indices[t + 2]]) - o;
    double v = glm::dot(a, glm::cross(b, c));
    weighted += v * (a + b + c) / 4.0;
    total += v;
  }
  if (total <= 0) return Bounds.Center();
  return Vector3(o + weighted / total);
}

}  // namespace engine
