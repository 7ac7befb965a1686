/*
 * Checks the weighted picker from two sides: the item list it builds, where a value appears as
 * often as its weight, and the draws made from it, whose shares must match those weights. Both
 * tests include a weight of zero, which must never appear.
 */
#include "src/levels/PrioritisedRandomGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Game::PrioritisedRandomGenerator;

TEST(PrioritisedRandomGeneratorTest, EveryItemIsListedWeightTimes) {
  PrioritisedRandomGenerator<std::string> picker({{"a", 3}, {"b", 1}, {"none", 0}, {"c", 2}}, 7);
  const auto& items = picker.Items();
  // 3 + 1 + 0 + 2 entries.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(std::count(items.begin(), items.end(), "a"), 3);
  EXPECT_EQ(std::count(items.begin(), items.end(), "b"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "c"), 2);
  EXPECT_EQ(std::count(items.begin(), items.end(), "none"), 0);
}

TEST(PrioritisedRandomGeneratorTest, PicksFollowTheWeights) {
  // Seeded, so the counts are repeatable; 60,000 draws keep each share within 1.5 points.
  PrioritisedRandomGenerator<int> picker({{1, 1}, {2, 3}, {3, 6}, {4, 0}}, 12345);
  std::map<int, int> counts;
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[picker.GetRandom()];
  // count() is used because counts[4] would insert the key. The weights sum to 10, so weight 3
  // means a share of 0.3.
  EXPECT_EQ(counts.count(4), 0u);
  EXPECT_NEAR(counts[1] / double(draws), 0.1, 0.015);
  EXPECT_NEAR(counts[2] / double(draws), 0.3, 0.015);
  EXPECT_NEAR(counts[3] / double(draws), 0.6, 0.015);
}

}  // namespace
