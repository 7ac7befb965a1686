/*
 * Builds convex hulls from point sets with known answers and checks their shape, volume, bounds
 * and distances. In the solid cases a test makes points, passes them to ConvexHull::FromPoints,
 * sometimes with a cap on the hull's points, and hands hull and input to ExpectWellFormed, which
 * checks topology first and convexity last. Limits are looser where the cap may force points to be
 * dropped. Input without volume takes another route, where the hull must report that it is not
 * solid.
 */
#include "engine/models/ConvexHull.h"
#include "engine/models/Geometry.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

using engine::ConvexHull;
using engine::Vector3;

// The three low bits of i pick the sign on x, y and z, so i = 5 gives (half, -half, half) and the
// eight values give each corner once.
std::vector<Vector3> CubeCorners(float half) {
  std::vector<Vector3> out;
  for (int i = 0; i < 8; ++i)
    out.emplace_back(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
  return out;
}

// The hull's faces form a closed, consistently wound surface with V - E + F = 2, and each
// hull point is one of the input points.
void ExpectWellFormed(const ConvexHull& hull, const std::vector<Vector3>& input) {
  ASSERT_TRUE(hull.IsSolid());
  std::map<std::pair<uint32_t, uint32_t>, int> edges;
  // Counts each triangle side in its winding direction. Two faces that meet properly run along
  // their shared side in opposite directions, so a repeated key means a flipped or doubled face.
  for (size_t t = 0; t < hull.Indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) ++edges[{hull.Indices[t + e], hull.Indices[t + (e + 1) % 3]}];
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "edge without a twin";
  }
  const long faces = static_cast<long>(hull.Indices.size() / 3);
  // Halving is right only if each directed edge has a twin, as checked above. A cube's hull has 8
  // points and 12 triangles, so 36 directed and 18 undirected edges: 8 - 18 + 12 = 2.
  const long undirected = static_cast<long>(edges.size() / 2);
  EXPECT_EQ(static_cast<long>(hull.Points.size()) - undirected + faces, 2);
  for (const Vector3& p : hull.Points) {
    bool found = false;
    for (const Vector3& q : input) found = found || p == q;
    EXPECT_TRUE(found) << "hull point not from the input";
  }
  EXPECT_GT(hull.Volume(), 0.0);
  // Convex: no hull point lies above any face.
  float worst = 0;
  for (const Vector3& p : hull.Points) worst = std::max(worst, hull.DistanceOutside(p));
  // The tolerance grows with the hull, as float rounding does, but stays at 1e-5 for hulls smaller
  // than one unit.
  EXPECT_LE(worst, 1e-5f * std::max(1.0f, hull.Bounds.LargestSide()));
}

TEST(ConvexHull, CubeWithDuplicatesAndPointsOnFacesKeepsTheEightCorners) {
  std::vector<Vector3> points = CubeCorners(0.5f);
  for (int r = 0; r < 3; ++r) points.insert(points.end(), points.begin(), points.begin() + 8);
  // A grid on every face, and inner points: all on or inside the cube.
  for (int a = 0; a <= 4; ++a)
    for (int b = 0; b <= 4; ++b) {
      float u = -0.5f + 0.25f * a, v = -0.5f + 0.25f * b;
      for (float s : {-0.5f, 0.5f}) {
        points.emplace_back(s, u, v);
        points.emplace_back(u, s, v);
        points.emplace_back(u, v, s);
      }
      points.emplace_back(u * 0.5f, v * 0.5f, 0.1f);
    }
  ConvexHull hull = ConvexHull::FromPoints(points);
  ExpectWellFormed(hull, points);
  EXPECT_EQ(hull.Points.size(), 8u);
  EXPECT_NEAR(hull.Volume(), 1.0, 1e-5);
  EXPECT_NEAR(glm::length(hull.Centroid()), 0.0f, 1e-5f);
  EXPECT_EQ(hull.Bounds.Min, Vector3(-0.5f));
  EXPECT_EQ(hull.Bounds.Max, Vector3(0.5f));
  for (const Vector3& p : points) EXPECT_LE(hull.DistanceOutside(p), 1e-5f);
  // The distance is signed. The nearest face is x = 0.5, so this point gives 1.5 - 0.5 = 1, while
  // the centre lies 0.5 behind all six faces and gives -0.5.
  EXPECT_NEAR(hull.DistanceOutside(Vector3(1.5f, 0, 0)), 1.0f, 1e-5f);
  EXPECT_NEAR(hull.DistanceOutside(Vector3(0)), -0.5f, 1e-5f);
}

TEST(ConvexHull, RandomCloudsAreEnclosed) {
  struct Row {
    const char* name;
    int count;
    bool onSphere;
    Vector3 stretch;
  };
  const Row rows[] = {
      {"few points in a ball", 12, false, Vector3(1)},
      {"points in a ball", 200, false, Vector3(1)},
      {"points on a sphere", 60, true, Vector3(1)},
      {"flattened cloud", 150, false, Vector3(2, 0.05f, 1)},
      {"far from the origin", 100, false, Vector3(1)},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> uni(-1, 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Vector3> points;
    while (static_cast<int>(points.size()) < row.count) {
      Vector3 p(uni(rng), uni(rng), uni(rng));
      // Rejection keeps the ball evenly filled, and the lower limit keeps normalize away from a
      // near-zero length. The loop counts kept points, so rejects do not shrink the cloud.
      if (glm::length(p) > 1 || glm::length(p) < 1e-3f) continue;
      if (row.onSphere) p = glm::normalize(p);
      p *= row.stretch;
      if (std::string(row.name) == "far from the origin") p += Vector3(100, -50, 20);
      points.push_back(p);
    }
    // The cap of 1000 is above the largest count, 200, so no point has to be dropped and all must
    // be enclosed.
    ConvexHull hull = ConvexHull::FromPoints(points, 1000);
    ExpectWellFormed(hull, points);
    for (const Vector3& p : points) EXPECT_LE(hull.DistanceOutside(p), 1e-4f);
    if (row.onSphere) {
      EXPECT_EQ(hull.Points.size(), points.size());
    }
  }
}

// Coarse tubes and prisms put many points on shared planes and lines; thin faces next to
// nearly flat ones once let rounding dents grow until the hull folded over.
TEST(ConvexHull, CoplanarRingsOfSweptShapesStayConvex) {
  struct Row {
    const char* name;
    int sides;
    float sweep;
  };
  const Row rows[] = {
      {"hexagonal arc", 6, 110}, {"square ring", 4, 360}, {"triangular arc", 3, 200}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<engine::Vector2> loop;
    for (int i = 0; i < row.sides; ++i) {
      float t = 6.2831853f * i / row.sides;
      loop.emplace_back(0.5f + 0.12f * std::cos(t), 0.12f * std::sin(t));
    }
    engine::Mesh mesh = engine::geometry::Lathe(loop, true, 24, row.sweep, 89);
    std::vector<Vector3> points;
    for (const auto& v : mesh.Vertices) points.push_back(v.Position);
    for (size_t cap : {size_t(64), size_t(1000)}) {
      ConvexHull hull = ConvexHull::FromPoints(points, cap);
      ExpectWellFormed(hull, points);
      float worst = 0;
      for (const Vector3& p : points) worst = std::max(worst, hull.DistanceOutside(p));
      // The small cap may leave input points slightly outside, so it gets 0.02; the large one gets
      // only a rounding allowance.
      EXPECT_LT(worst, cap == 64 ? 0.02f : 1e-5f);
    }
  }
}

TEST(ConvexHull, ReducedHullKeepsTheOutline) {
  // A dense sphere reduced to 64 points stays close to the true surface.
  std::vector<Vector3> points;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 80; ++j) {
      // The half step keeps rings off the poles, where all 80 points of a ring would coincide.
      float theta = 3.14159265f * (i + 0.5f) / 40, phi = 6.2831853f * j / 80;
      points.emplace_back(std::sin(theta) * std::cos(phi), std::cos(theta),
                          std::sin(theta) * std::sin(phi));
    }
  ConvexHull hull = ConvexHull::FromPoints(points, 64);
  ExpectWellFormed(hull, points);
  EXPECT_LE(hull.Points.size(), 64u);
  float worst = 0;
  for (const Vector3& p : points) worst = std::max(worst, hull.DistanceOutside(p));
  EXPECT_LT(worst, 0.08f);
  // 4.18879 is 4/3 pi, the volume of the unit sphere, so the reduced hull must keep over 85% of
  // it.
  EXPECT_GT(hull.Volume(), 0.85 * 4.18879);
}

TEST(ConvexHull, DegenerateInputGivesNoFaces) {
  struct Row {
    const char* name;
    std::vector<Vector3> points;
  };
  std::vector<Vector3> square;
  for (int a = 0; a < 20; ++a)
    for (int b = 0; b < 20; ++b) square.emplace_back(a * 0.1f, 0.3f, b * 0.1f);
  const Row rows[] = {
      {"nothing", {}},
      {"one point repeated", {Vector3(1), Vector3(1), Vector3(1), Vector3(1), Vector3(1)}},
      {"a line", {Vector3(0), Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(3, 3, 3)}},
      {"a flat grid", square},
      {"not finite", {Vector3(NAN), Vector3(INFINITY, 0, 0), Vector3(0, 1, 0)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ConvexHull hull = ConvexHull::FromPoints(row.points, 16);
    EXPECT_FALSE(hull.IsSolid());
    EXPECT_EQ(hull.Volume(), 0.0);
    EXPECT_LE(hull.Points.size(), 16u);
    // One NaN or infinity in a component makes the sum non-finite, so one test covers all three.
    for (const Vector3& p : hull.Points) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
  }
  ConvexHull flat = ConvexHull::FromPoints(square, 16);
  // The last grid index is 19, so the extent is 19 * 0.1 = 1.9: bounds are filled even without
  // faces.
  EXPECT_NEAR(flat.Bounds.Size().x, 1.9f, 1e-5f);
  EXPECT_NEAR(flat.Bounds.Size().y, 0.0f, 1e-6f);
}

}  // namespace
