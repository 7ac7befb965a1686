/*
 * Checks the points that shape a curved flight between two positions. GetPaths returns the end
 * first and then the two control points, an order that BezierPath takes as one segment after a
 * separate start point. One test compares the points with worked values; the other builds the path
 * and looks at which way it bends.
 */
#include "src/util/MathUtils.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/tween/BezierPath.h"

namespace {

using engine::Vector3;
using Game::MathUtils;

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(MathUtilsTest, GetPathsGivesTheEndThenBothControlPoints) {
  struct Row {
    const char* name;
    Vector3 sou, des;
    float delta;
    Vector3 end, nearSou, nearDes;
  };
  // The apexes fit a sideways push from the midpoint of delta times half the x-y length: 3 * 5 =
  // 15 in the first row, 3 * 2 = 6 in the third. With delta 0 the controls fall on the ends, and
  // equal ends must not yield NaN from a direction of zero length.
  const Row rows[] = {
      // Apex (5, -15, 0): the controls lean 1.5 units towards it from each end.
      {"along x, delta 3",
       {0, 0, 0},
       {10, 0, 0},
       3,
       {10, 0, 0},
       {0.474342f, -1.423025f, 0},
       {9.525658f, -1.423025f, 0}},
      // Apex (5, 15, 0): the other side.
      {"along x, delta -3",
       {0, 0, 0},
       {10, 0, 0},
       -3,
       {10, 0, 0},
       {0.474342f, 1.423025f, 0},
       {9.525658f, 1.423025f, 0}},
      // Apex (-6, 2, 4): the sideways push stays in x-y, the midpoint keeps its z.
      {"rising in y and z",
       {0, 0, 2},
       {0, 4, 6},
       -3,
       {0, 4, 6},
       {-1.356801f, 0.452267f, 2.452267f},
       {-1.356801f, 3.547733f, 5.547733f}},
      {"no bow", {1, 2, 3}, {5, 2, 3}, 0, {5, 2, 3}, {1, 2, 3}, {5, 2, 3}},
      {"same point", {2, -1, 7}, {2, -1, 7}, -3, {2, -1, 7}, {2, -1, 7}, {2, -1, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Vector3> points = MathUtils::GetPaths(row.sou, row.des, row.delta);
    ASSERT_EQ(points.size(), 3u);
    ExpectNear(points[0], row.end, "end");
    ExpectNear(points[1], row.nearSou, "control near the start");
    ExpectNear(points[2], row.nearDes, "control near the end");
  }
}

TEST(MathUtilsTest, TheSignOfDeltaPicksTheSideTheCurveBendsTo) {
  const Vector3 sou{0, 0, 0}, des{10, 0, 0};
  for (float delta : {3.0f, -3.0f}) {
    SCOPED_TRACE(delta);
    std::vector<Vector3> p = MathUtils::GetPaths(sou, des, delta);
    engine::BezierPath path(sou, {{p[0], p[1], p[2]}});
    // Halfway, a cubic weighs its two controls by 3/8 each, so y is 0.75 * -1.423 = -1.067 for
    // delta 3, well past the 0.5 limit.
    const Vector3 middle = path.PointAt(0.5f);
    // Positive delta bends to -y (right of the flight), negative to +y.
    if (delta > 0)
      EXPECT_LT(middle.y, -0.5f);
    else
      EXPECT_GT(middle.y, 0.5f);
    ExpectNear(path.PointAt(1), des, "the curve ends on the destination");
  }
}

}  // namespace
