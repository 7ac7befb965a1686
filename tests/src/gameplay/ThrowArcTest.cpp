#include <gtest/gtest.h>

#include "src/gameplay/ThrowArc.h"

namespace gameplay_test {
namespace {

using engine::Aabb;
using engine::Vector3;
using Game::ThrowArc;

constexpr float G = 9.81f;

Aabb Box(Vector3 min, Vector3 max) {
  Aabb box;
  box.Encapsulate(min);
  box.Encapsulate(max);
  return box;
}

// Thrown from a slot inside the bottom wall's footprint, from beside it, or with nothing in the
// way: the object's lowest point stays over the wall's top wherever it is over the wall, and its
// centre comes down on the aim.
TEST(ThrowArcTest, PassesOverTheWallAndComesDownOnTheAim) {
  struct Row {
    const char* name;
    Vector3 from;
    Vector3 aim;
    Aabb wall;
  };
  const Aabb bottom = Box({-20, 0, -3.8f}, {20, 8, -2.8f});
  const Row rows[] = {
      {"slot within the wall's footprint", {-2.85f, 1.57f, -3.67f}, {-2.28f, 0.6f, 1.08f}, bottom},
      {"slot in front of the wall", {0, 1.6f, -5.5f}, {0, 0.6f, 1.0f}, bottom},
      {"aim far to the side", {2.85f, 1.57f, -3.67f}, {2.9f, 0.6f, 4.0f}, bottom},
      {"no wall in the way", {0, 1.6f, -3.0f}, {0, 0.6f, 1.0f}, Aabb{}},
  };
  const float radius = 0.6f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ThrowArc::Launch launch = ThrowArc::Solve(row.from, row.aim, row.wall, radius, G);
    EXPECT_FLOAT_EQ(launch.Start.x, row.from.x);
    EXPECT_FLOAT_EQ(launch.Start.z, row.from.z);
    EXPECT_GE(launch.Seconds, ThrowArc::MinSeconds);
    const Vector3 end = ThrowArc::PositionAt(launch, launch.Seconds, G);
    EXPECT_NEAR(glm::length(end - row.aim), 0, 1e-3f);
    // Under the gameplay camera (y = 20) all the way.
    for (int i = 0; i <= 200; ++i) {
      const Vector3 p =
          ThrowArc::PositionAt(launch, launch.Seconds * static_cast<float>(i) / 200, G);
      EXPECT_LT(p.y + radius, 19.0f);
      if (row.wall.IsEmpty()) continue;
      const bool over = p.z > row.wall.Min.z - radius && p.z < row.wall.Max.z + radius;
      if (over) {
        EXPECT_GE(p.y - radius, row.wall.Max.y) << "touches the wall at step " << i;
      }
    }
  }
  // Without a wall nothing lifts the object first.
  const ThrowArc::Launch flat = ThrowArc::Solve({0, 1.6f, -3}, {0, 0.6f, 1}, Aabb{}, radius, G);
  EXPECT_FLOAT_EQ(flat.Start.y, 1.6f);
  EXPECT_FLOAT_EQ(flat.Seconds, ThrowArc::MinSeconds);
}

}  // namespace
}  // namespace gameplay_test
