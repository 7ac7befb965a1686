/*
 * Checks how marked rectangles turn into the pixel boxes that need drawing again on a target of a
 * given size. Each test marks areas with Add or AddWhole, calls Finish once, and only then reads
 * Boxes, Whole and Empty. The outcome is nothing at all, a short list of boxes that do not
 * overlap, or the whole target, for which the list is empty.
 */
#include "engine/render/DirtyRegions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::DirtyRegions;
using engine::PixelBox;

long long Area(const std::vector<PixelBox>& boxes) {
  long long a = 0;
  for (const PixelBox& b : boxes) a += b.Area();
  return a;
}

// Asks for one single box that holds all of the given one; a box covered only by two neighbours
// together does not count.
bool Covers(const std::vector<PixelBox>& boxes, const PixelBox& box) {
  for (const PixelBox& b : boxes)
    if (b.X0 <= box.X0 && b.Y0 <= box.Y0 && b.X1 >= box.X1 && b.Y1 >= box.Y1) return true;
  return false;
}

TEST(DirtyRegions, BoxesGrowToWholePixelsAndStayOnTheTarget) {
  struct Row {
    std::string name;
    float x0, y0, x1, y1;
    PixelBox expected;
  };
  // Low edges round down and high edges round up, so 10.2 to 30.1 becomes 10 to 31 and a partly
  // touched pixel is included. X1 and Y1 lie one past the last pixel, which is why they may equal
  // the target's size.
  const std::vector<Row> rows = {
      {"inside, fractional", 10.2f, 20.7f, 30.1f, 40.5f, {10, 20, 31, 41}},
      {"corners given the other way round", 30.1f, 40.5f, 10.2f, 20.7f, {10, 20, 31, 41}},
      {"past the left and bottom edges", -50, -5, 8, 9, {0, 0, 8, 9}},
      {"past the right and top edges", 90, 190, 400, 900, {90, 190, 100, 200}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DirtyRegions d(100, 200);
    d.Add(row.x0, row.y0, row.x1, row.y1);
    d.Finish();
    ASSERT_EQ(d.Boxes().size(), 1u);
    const PixelBox& b = d.Boxes()[0];
    EXPECT_EQ(b.X0, row.expected.X0);
    EXPECT_EQ(b.Y0, row.expected.Y0);
    EXPECT_EQ(b.X1, row.expected.X1);
    EXPECT_EQ(b.Y1, row.expected.Y1);
  }
}

TEST(DirtyRegions, BoxesOffTheTargetOrNotANumberAreHandled) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    std::string name;
    float x0, y0, x1, y1;
    bool whole, empty;
  };
  // A side that is not finite gives the whole target, even the endless one that could have been
  // cut at 100: drawing too much is harmless, drawing too little is not.
  const std::vector<Row> rows = {
      {"wholly off to the left", -40, 10, -5, 20, false, true},
      {"wholly above", 10, 300, 20, 400, false, true},
      {"a corner not a number", nan, 10, 20, 20, true, false},
      {"an endless side", 0, 0, inf, 10, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DirtyRegions d(100, 200);
    d.Add(row.x0, row.y0, row.x1, row.y1);
    d.Finish();
    EXPECT_EQ(d.Whole(), row.whole);
    EXPECT_EQ(d.Empty(), row.empty);
  }
}

TEST(DirtyRegions, OverlappingBoxesMergeUntilNoneOverlap) {
  DirtyRegions d(1000, 1000);
  // A chain: the first two overlap, their union reaches the third.
  d.Add(0, 0, 10, 10);
  d.Add(5, 5, 20, 12);
  // Overlaps the second box by 2 by 1 pixels but misses the first, so joining all three takes more
  // than one merge.
  d.Add(18, 11, 30, 30);
  d.Add(500, 500, 510, 510);
  d.Finish();
  ASSERT_EQ(d.Boxes().size(), 2u);
  EXPECT_TRUE(Covers(d.Boxes(), {0, 0, 30, 30}));
  EXPECT_TRUE(Covers(d.Boxes(), {500, 500, 510, 510}));
  for (size_t i = 0; i < d.Boxes().size(); ++i)
    for (size_t k = i + 1; k < d.Boxes().size(); ++k)
      EXPECT_FALSE(d.Boxes()[i].Overlaps(d.Boxes()[k]));
}

TEST(DirtyRegions, TooManyBoxesMergeWhereTheUnionWastesLeast) {
  DirtyRegions d(1000, 1000);
  std::vector<PixelBox> added;
  // MaxBoxes far-apart boxes, plus one beside the first: that pair merges, not a far one.
  for (int i = 0; i < DirtyRegions::MaxBoxes; ++i) {
    // The gaps are 130 wide. The target has room for seven such boxes; an eighth would start at
    // 1050, off its edge.
    PixelBox b{i * 150, 0, i * 150 + 20, 20};
    added.push_back(b);
    d.Add(static_cast<float>(b.X0), 0, static_cast<float>(b.X1), 20);
  }
  // One box over the limit forces one merge. Joined to the first it spans 0 to 40, 800 pixels for
  // 760 marked; joined to the one at 150 it would take 2960.
  d.Add(22, 0, 40, 20);
  d.Finish();
  ASSERT_FALSE(d.Whole());
  ASSERT_EQ(d.Boxes().size(), static_cast<size_t>(DirtyRegions::MaxBoxes));
  for (const PixelBox& b : added) EXPECT_TRUE(Covers(d.Boxes(), b));
  EXPECT_TRUE(Covers(d.Boxes(), {22, 0, 40, 20}));
  // Covers also accepts boxes that are too large, so the exact area is what shows that the cheap
  // pair was merged.
  EXPECT_EQ(Area(d.Boxes()), 20LL * 20 * (DirtyRegions::MaxBoxes - 1) + 40LL * 20);
}

TEST(DirtyRegions, BoxesCoveringMostOfTheTargetDrawItWhole) {
  struct Row {
    std::string name;
    float share;
    bool whole;
  };
  // The margin of 0.05 is five rows of the 100, more than the one row that rounding up can add.
  const std::vector<Row> rows = {
      {"under the share", static_cast<float>(DirtyRegions::WholeShare) - 0.05f, false},
      {"over the share", static_cast<float>(DirtyRegions::WholeShare) + 0.05f, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DirtyRegions d(100, 100);
    d.Add(0, 0, 100, 100 * row.share);
    d.Finish();
    EXPECT_EQ(d.Whole(), row.whole);
    // An empty list alone does not mean there is nothing to draw; Whole tells the two cases apart.
    EXPECT_EQ(d.Boxes().empty(), row.whole);
  }
}

TEST(DirtyRegions, NothingMarkedIsEmptyAndAddWholeIsWhole) {
  DirtyRegions none(10, 10);
  none.Finish();
  EXPECT_TRUE(none.Empty());
  EXPECT_FALSE(none.Whole());
  DirtyRegions all(10, 10);
  // Marked first to show that AddWhole overrides boxes already added.
  all.Add(1, 1, 2, 2);
  all.AddWhole();
  all.Finish();
  EXPECT_TRUE(all.Whole());
  EXPECT_TRUE(all.Boxes().empty());
}

}  // namespace
