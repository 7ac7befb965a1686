/*
 * Checks what is made of a level report's rows once the playing is done, using rows filled in by
 * hand. FlagSpikes marks the levels that use far more of their countdown than those before, ToCsv
 * and ToMarkdown write the rows as text, and DifficultyChart draws them as bars. Level builds the
 * rows for all three, so no level is played here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gfx/Image.h"
#include "src/autoplay/DifficultyChart.h"
#include "src/autoplay/LevelReport.h"

namespace {

using Game::DifficultyChart;
using Game::LevelReport;
using Row = LevelReport::Row;

// The defaults describe a level won safely in both of its runs. `used` is the share of the 60
// seconds spent, so 0.5 stands for half the countdown.
Row Level(int n, float used, int runs = 2, int wins = 2, int safe = 2) {
  Row r;
  r.Level = n;
  r.Duration = 60;
  r.Runs = runs;
  r.Wins = wins;
  r.SafeWins = safe;
  r.Used = used;
  return r;
}

TEST(LevelReportTest, ALevelThatUsesMuchMoreOfItsCountdownThanTheOnesBeforeIsASpike) {
  struct Case {
    const char* name;
    std::vector<float> used;
    std::vector<bool> spikes;
  };
  // In the step case level 9 is compared with the mean of 0.2, 0.2, 0.9, 0.9, 0.9, which is 0.62,
  // and is still a spike. For level 10 the mean has risen to 0.76, and the same 0.9 no longer
  // counts as one.
  const Case cases[] = {
      {"a steady curve", {0.3f, 0.35f, 0.4f, 0.45f, 0.5f}, {false, false, false, false, false}},
      {"a jump over the mean of the five before",
       {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.6f},
       {false, false, false, false, false, true}},
      {"a step up is a spike until the window has caught up with it",
       {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.95f},
       {false, false, false, false, false, true, true, true, true, false, false}},
      {"the first level is never a spike", {0.9f, 0.2f}, {false, false}},
      {"a level without a countdown before says nothing", {-1, 0.6f, 0.65f}, {false, false, false}},
  };
  LevelReport::Options options;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Row> rows;
    for (size_t i = 0; i < c.used.size(); ++i) {
      // A negative share stands for a level without a countdown (the tutorial).
      rows.push_back(Level(static_cast<int>(i) + 1, std::max(0.0f, c.used[i])));
      // The share was clamped to 0 above, so only the negative duration tells this level apart.
      // Counted as a real 0, it would make the 0.6 after it look like a jump.
      if (c.used[i] < 0) rows.back().Duration = -1;
    }
    LevelReport::FlagSpikes(rows, options);
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].Spike, c.spikes[i]) << "level " << i + 1;
  }
}

TEST(LevelReportTest, TheTablesSayEachLevelsVerdict) {
  std::vector<Row> rows = {Level(4, 0.5f), Level(5, 1.0f, 2, 1, 0)};
  rows[1].Spike = true;
  rows[1].NotWonInTime = true;
  rows[1].Generated = true;
  const std::string csv = LevelReport::ToCsv(rows);
  // The leading newline ties the match to the start of a line. Level 4 won 2 of 2 runs, a rate of
  // 1.00; level 5 won 1 of 2, hence 0.50 here and 50% in the Markdown table.
  EXPECT_NE(csv.find("\n4,0,0,60,2,2,1.00,2,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n5,1,0,60,2,1,0.50,0,"), std::string::npos) << csv;
  // A row with several verdicts joins them with a semicolon in its last column.
  EXPECT_NE(csv.find(",not won in time; spike\n"), std::string::npos) << csv;
  const std::string md = LevelReport::ToMarkdown(rows);
  EXPECT_NE(md.find("| 5 (gen.) |"), std::string::npos) << md;
  EXPECT_NE(md.find("| 50% |"), std::string::npos) << md;
}

TEST(DifficultyChartTest, BarsShowTheCountdownUsedInTheColourOfTheOutcome) {
  Row safe = Level(1, 0.5f);
  Row helped = Level(2, 0.5f, 2, 2, 1);
  Row lost = Level(3, 1.0f, 2, 1, 0);
  lost.Spike = true;
  const auto image = DifficultyChart::Draw({safe, helped, lost}, 1000, 420);
  ASSERT_EQ(image->Width(), 1000);
  // Bars start at x 62 + 306.7 i, 230 wide; the plot's floor is 40 px over the bottom and
  // its top 30 px under the top.
  auto at = [&](int bar, int y) { return image->GetPixel(62 + bar * 307 + 10, y); };
  // Three pixels above the floor at y 380, where a bar of any real height has colour.
  const int floorY = 420 - 40 - 3;
  EXPECT_GT(at(0, floorY).g, 0.6f);
  EXPECT_LT(at(0, floorY).r, 0.4f) << "green: won safely";
  EXPECT_GT(at(1, floorY).r, 0.9f);
  EXPECT_GT(at(1, floorY).g, 0.5f) << "orange: won with help";
  EXPECT_GT(at(2, floorY).r, 0.8f);
  EXPECT_LT(at(2, floorY).g, 0.3f) << "red: lost";
  // Half the countdown: the bar ends half way up; a loss reaches the top.
  const int half = 380 - 175;
  // The plot is 350 px high, so half of it ends at y 205. With y growing downwards, 202 is still
  // background and 208 is inside the bar.
  EXPECT_EQ(at(0, half - 3), engine::Color::White());
  EXPECT_NE(at(0, half + 3), engine::Color::White());
  // The plot's top is at y 30, so only a bar of full height reaches 33.
  EXPECT_NE(at(2, 33), engine::Color::White());
}

}  // namespace
