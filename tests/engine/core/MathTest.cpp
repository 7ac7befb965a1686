#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Left-handed, Y up, +Z forward: a positive turn about Y takes forward towards +X, about X
// takes forward down, about Z takes right up.
TEST(MathTest, EulerRotationsTurnTheWayTheGameExpects) {
  struct Row {
    const char* name;
    Vector3 euler;
    Vector3 in;
    Vector3 out;
  } rows[] = {
      {"yaw 90", {0, 90, 0}, math::Forward, {1, 0, 0}},
      {"pitch 90", {90, 0, 0}, math::Forward, {0, -1, 0}},
      {"roll 90", {0, 0, 90}, math::Right, {0, 1, 0}},
      {"yaw 180", {0, 180, 0}, math::Right, {-1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExpectNear(math::Euler(row.euler) * row.in, row.out);
  }
}

TEST(MathTest, ToEulerInvertsEulerWithAnglesInZeroTo360) {
  const Vector3 angles[] = {{10, 20, 30}, {0, 270, 0}, {80, 0, 350}, {45, 135, 225}};
  for (const Vector3& a : angles) {
    Vector3 back = math::ToEuler(math::Euler(a));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Equal rotations, even where the angles are another triple for the same rotation.
    Quaternion q1 = math::Euler(a), q2 = math::Euler(back);
    EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace engine
