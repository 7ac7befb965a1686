#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "src/gameplay/BoardDrop.h"

namespace gameplay_test {
namespace {

using engine::Vector3;
using Game::BoardDrop;

std::vector<BoardDrop::Entry> Entries(int count) {
  std::vector<BoardDrop::Entry> out;
  for (int i = 0; i < count; ++i)
    out.push_back({"[1]" + std::to_string(i), Vector3(static_cast<float>(i), 1, 0)});
  return out;
}

// Every entry comes exactly once, in the order given, in batches of at most the given size.
TEST(BoardDropTest, BatchesGiveEveryEntryOnceInOrder) {
  struct Row {
    const char* name;
    int perFrame;
    int entries;
    std::vector<size_t> batches;
  };
  const Row rows[] = {
      {"even batches", 30, 150, {30, 30, 30, 30, 30}},
      {"a short last batch", 4, 10, {4, 4, 2}},
      {"fewer than a batch", 30, 7, {7}},
      {"all at once (0)", 0, 12, {12}},
      {"all at once (negative)", -3, 5, {5}},
      {"nothing to drop", 4, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BoardDrop drop;
    drop.Start(Entries(row.entries), row.perFrame);
    std::vector<size_t> sizes;
    std::vector<std::string> seen;
    while (drop.Pending()) {
      const size_t before = drop.PendingCount();
      std::vector<BoardDrop::Entry> batch = drop.TakeBatch();
      ASSERT_FALSE(batch.empty());
      EXPECT_EQ(drop.PendingCount(), before - batch.size());
      sizes.push_back(batch.size());
      for (const BoardDrop::Entry& e : batch) {
        EXPECT_EQ(e.Position.x, static_cast<float>(seen.size())) << e.Id << " out of order";
        seen.push_back(e.Id);
      }
    }
    EXPECT_EQ(sizes, row.batches);
    ASSERT_EQ(seen.size(), static_cast<size_t>(row.entries));
    for (int i = 0; i < row.entries; ++i) EXPECT_EQ(seen[i], "[1]" + std::to_string(i));
    EXPECT_TRUE(drop.TakeBatch().empty()) << "a batch after the last";
  }
}

TEST(BoardDropTest, StartReplacesWhatIsPendingAndClearDropsIt) {
  BoardDrop drop;
  drop.Start(Entries(10), 3);
  (void)drop.TakeBatch();
  drop.Start(Entries(4), 3);
  EXPECT_EQ(drop.PendingCount(), 4u);
  std::vector<BoardDrop::Entry> batch = drop.TakeBatch();
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0].Id, "[1]0") << "the new drop starts at its own beginning";
  drop.Clear();
  EXPECT_FALSE(drop.Pending());
  EXPECT_TRUE(drop.TakeBatch().empty());
}

// Hand-made neighbourhoods: a point is lifted just above what is too near it, fits between
// neighbours where there is room, and is left alone by points far enough away.
TEST(BoardDropTest, SpreadLiftsAPointJustClearOfItsNeighbours) {
  struct Row {
    const char* name;
    std::vector<Vector3> before;  // the last one is the point looked at
    float expectedY;
  };
  const float s = 1.0f;
  const Row rows[] = {
      {"nothing near", {{0, 1, 0}, {1.5f, 1, 0}}, 1},
      {"one straight below at the same height", {{0, 1, 0}, {0, 1, 0}}, 2},
      {"one beside, closer than the spacing across", {{0, 3, 0}, {0.6f, 2.8f, 0.6f}}, 4},
      {"one just beyond the spacing across", {{0, 3, 0}, {0.8f, 3, 0.61f}}, 3},
      {"far enough above already", {{0, 1, 0}, {0, 2, 0}}, 2},
      {"room in the gap between two", {{0, 1, 0}, {0, 3.5f, 0}, {0, 2.2f, 0}}, 2.2f},
      {"lifted into the gap above the lower one", {{0, 1, 0}, {0, 3.5f, 0}, {0, 1.5f, 0}}, 2},
      {"no room in the gap: above both", {{0, 1, 0}, {0, 2.5f, 0}, {0, 1.5f, 0}}, 3.5f},
      {"a column of three", {{0, 1, 0}, {0, 1.2f, 0}, {0, 1.1f, 0}}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Vector3> after = BoardDrop::Spread(row.before, s);
    ASSERT_EQ(after.size(), row.before.size());
    EXPECT_NEAR(after.back().y, row.expectedY, 1e-5f);
    EXPECT_EQ(after.back().x, row.before.back().x);
    EXPECT_EQ(after.back().z, row.before.back().z);
  }
}

// Many random points, as a level's drop draws them: afterwards no two are closer than the
// spacing both across and in height, none moved across or down, and a spacing of 0 keeps
// them all.
TEST(BoardDropTest, SpreadLeavesRoomBetweenEveryTwoPoints) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> across(-3, 3), height(1, 5);
  std::vector<Vector3> points;
  for (int i = 0; i < 600; ++i) points.push_back({across(rng), height(rng), across(rng)});
  EXPECT_EQ(BoardDrop::Spread(points, 0), points);

  const float s = 1.2f;
  const std::vector<Vector3> spread = BoardDrop::Spread(points, s);
  ASSERT_EQ(spread.size(), points.size());
  int lifted = 0;
  for (size_t i = 0; i < spread.size(); ++i) {
    EXPECT_EQ(spread[i].x, points[i].x);
    EXPECT_EQ(spread[i].z, points[i].z);
    EXPECT_GE(spread[i].y, points[i].y);
    lifted += spread[i].y > points[i].y;
    for (size_t j = 0; j < i; ++j) {
      const float dx = spread[i].x - spread[j].x, dz = spread[i].z - spread[j].z;
      if (dx * dx + dz * dz >= s * s) continue;
      ASSERT_GE(std::fabs(spread[i].y - spread[j].y), s - 1e-4f)
          << "points " << j << " and " << i << " overlap";
    }
  }
  EXPECT_GT(lifted, 0) << "600 points over 6 x 6 must crowd somewhere";
}

}  // namespace
}  // namespace gameplay_test
