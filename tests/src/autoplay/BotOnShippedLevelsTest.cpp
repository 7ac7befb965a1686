#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "src/autoplay/LevelReport.h"
#include "src/levels/AssetLevelList.h"
#include "tests/src/flow/LevelPlayFixture.h"

namespace {

using Game::LevelReport;

// The shipped levels, a few to a test so that the suite runs them side by side.
constexpr int kPerShard = 4;

int ShippedLevels() {
  auto root = engine::Resources::Root();
  auto levels = Game::AssetLevelList::LoadFolder(root ? *root / "Levels" : "Levels");
  return levels ? levels->Count() : 0;
}

// Every hand-made level is won by the bot, playing as a casual player does (about a second
// a pick) without boosters or revives, with at least a tenth of its countdown left. One
// seeded run a level: the same drop, the same reactions on every run of the suite.
class BotOnShippedLevelsTest : public flow_test::LevelPlayFixture,
                               public ::testing::WithParamInterface<int> {};

TEST_P(BotOnShippedLevelsTest, TheBotWinsEachWithTimeToSpare) {
  const int count = ShippedLevels();
  ASSERT_GT(count, 1);
  StartFlow();
  LevelReport::Options options;
  // Level 0 is not played: levels start at 1.
  for (int n = std::max(1, GetParam() * kPerShard);
       n < std::min(count, (GetParam() + 1) * kPerShard); ++n)
    options.Levels.push_back(n);
  if (options.Levels.empty()) GTEST_SKIP() << "no shipped levels in this shard";
  options.FirstGenerated = count;
  options.Runs = 1;
  options.Seed = 20261225;
  options.Margin = 0.1f;
  const auto rows = LevelReport::Run(
      world, *flow, [this] { RunFrame(); }, options);
  ASSERT_EQ(rows.size(), options.Levels.size());
  for (const LevelReport::Row& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.Level));
    EXPECT_EQ(r.Wins, r.Runs);
    EXPECT_EQ(r.SafeWins, r.Runs) << r.MinSecondsLeft << " s left of " << r.Duration
                                  << " s, boosters " << r.MeanBoosters << ", revives "
                                  << r.MeanRevives;
  }
}

constexpr int kShards = 21;
// 81 shipped texts at the time of writing (level 0 is not played), in shards of four.
INSTANTIATE_TEST_SUITE_P(Shards, BotOnShippedLevelsTest, ::testing::Range(0, kShards));

TEST(BotOnShippedLevelsShardsTest, EveryShippedLevelIsInAShard) {
  EXPECT_LE(ShippedLevels(), kShards * kPerShard) << "add shards for the new levels";
}

}  // namespace
