/*
 * Tests which level is played for a number and how new ones are generated. With N hand-made
 * levels, numbers below N read those texts, and numbers from N on read the one generated level
 * saved in the preferences. NextLevel raises the stored number and, once it reaches N, builds a
 * new saved level from the previous one and the generation table. A test first adjusts the
 * fixture's preferences, level list or catalogue, then calls Make() for the manager, then loads a
 * table if it generates. The unmodified fixture has N = 3.
 */
#include "src/levels/LevelManager.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/src/levels/LevelsTestSupport.h"

namespace {

using Game::LevelData;
using Game::LevelManager;
using levelstest::LevelManagerFixture;

// Upper bounds are exclusive: [6,9] draws 6 to 8 entries and [2,6] cuts 2 to 5 seconds. The second
// entry leaves a single choice for each, 12 entries and a cut of 0, so its results can be checked
// exactly.
constexpr const char* kTable =
    R"([{"Level":10,"PercentNew":40,"PercentDelta":5,"Range":[6,9],"Duration":[2,6]},
        {"Level":20,"PercentNew":60,"PercentDelta":0,"Range":[12,13],"Duration":[0,1]}])";

bool Has(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

class LevelManagerTest : public LevelManagerFixture {};

TEST_F(LevelManagerTest, SavedGeneratedLevelDefaultsAndRoundTrips) {
  auto& levels = Make();
  const LevelData none = levels.CurrentLevelGenerate();
  EXPECT_EQ(none.Index, -1);
  EXPECT_TRUE(none.Board.empty());
  EXPECT_EQ(none.Duration, 60);

  LevelData saved;
  saved.Index = 12;
  saved.Board = {"[2]003", "[1]010", "[2]003"};
  saved.Duration = 0;
  levels.SetCurrentLevelGenerate(saved);
  EXPECT_FALSE(prefs->HasUnsavedChanges()) << "the saved level is written to disk at once";
  EXPECT_EQ(levels.CurrentLevelGenerate(), saved);

  // A fresh store on the same file sees it too.
  manager.reset();
  source.reset();
  // The new store opens the file before the assignment destroys the old one, so the level has to
  // be on disk by then. The manager and the source are dropped first because they work on the
  // store being replaced.
  prefs = std::make_unique<engine::Preferences>(folder.Path() / "prefs.sqlite");
  EXPECT_EQ(Make().CurrentLevelGenerate(), saved);
}

TEST_F(LevelManagerTest, CorruptSavedLevelIsLoggedAndRegenerated) {
  prefs->SetString(LevelManager::KEY_LEVEL_GENERATION, R"({"Index":5,"Board":[)");
  prefs->SetInt("CURRENT_LEVEL", 4);
  auto& levels = Make();
  // Capturing starts after Make(), so the error looked for below has to come from reading the
  // saved level, not from building the manager.
  engine::LogCapture log;
  EXPECT_EQ(levels.CurrentLevelGenerate().Index, -1);
  EXPECT_TRUE(log.Contains("KEY_LEVEL_GENERATION")) << "the error names the key";

  // An unreadable saved level counts as none, so loading a table fills the gap at once for the
  // current number, 4, which is past the hand-made levels.
  ASSERT_TRUE(levels.LoadGeneration(kTable).Ok());
  const LevelData fresh = levels.CurrentLevelGenerate();
  EXPECT_EQ(fresh.Index, 4);
  EXPECT_FALSE(fresh.Board.empty());
}

TEST_F(LevelManagerTest, GetLevelReadsHandMadeBelowNAndTheSavedLevelFromN) {
  auto& levels = Make();
  LevelData saved;
  saved.Index = 99;  // differs from every number asked for below
  saved.Board = {"[3]001"};
  levels.SetCurrentLevelGenerate(saved);

  struct Row {
    const char* name;
    int level;
    int index;
  };
  // From N on the number asked for does not matter: 3 and 500 both give the saved level with Index
  // 99. Hand-made texts carry their own position as Index, which tells the two sources apart.
  const std::vector<Row> rows = {{"position 0", 0, 0},
                                 {"the tutorial", 1, 1},
                                 {"last hand-made N-1", 2, 2},
                                 {"N", 3, 99},
                                 {"far past N", 500, 99}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto level = levels.GetLevel(row.level);
    ASSERT_TRUE(level.Ok()) << level.ErrorMessage();
    EXPECT_EQ(level->Index, row.index);
  }
  EXPECT_TRUE(levels.GetLevel(1)->IsTutorial());
}

TEST_F(LevelManagerTest, BadHandMadeTextIsAnErrorNamingIt) {
  // This sets the fixture's list of texts and their names, paired by position, so N is 2 here. The
  // broken text does not stop Make(); the error appears when that level is asked for.
  levels = Game::AssetLevelList({"{}", "not json"}, {"Levels/level_0.json", "Levels/level_1.json"});
  auto& manager = Make();
  auto level = manager.GetLevel(1);
  ASSERT_FALSE(level.Ok());
  EXPECT_NE(level.ErrorMessage().find("Levels/level_1.json"), std::string::npos)
      << level.ErrorMessage();
}

TEST_F(LevelManagerTest, UnknownIdentifiersAreNamedAndLeftOut) {
  // Two hand-made levels make N = 2, so GetLevel(1) reads the text and GetLevel(2) the saved
  // level. Both paths must drop unknown identifiers, and only from the returned record.
  levels =
      Game::AssetLevelList({"{}", levelstest::LevelText(1, {"[1]001", "[9]001", "[1]002"}, 30)},
                           {"Levels/level_0.json", "Levels/level_1.json"});
  auto& manager = Make();
  LevelData saved;
  saved.Index = 2;
  saved.Board = {"[2]001", "[1]999"};
  manager.SetCurrentLevelGenerate(saved);

  engine::LogCapture log;
  auto handMade = manager.GetLevel(1);
  ASSERT_TRUE(handMade.Ok());
  EXPECT_EQ(handMade->Board, (std::vector<std::string>{"[1]001", "[1]002"}));
  EXPECT_TRUE(log.Contains("Levels/level_1.json"));
  EXPECT_TRUE(log.Contains("[9]001"));

  auto generated = manager.GetLevel(2);
  ASSERT_TRUE(generated.Ok());
  EXPECT_EQ(generated->Board, (std::vector<std::string>{"[2]001"}));
  EXPECT_TRUE(log.Contains("[1]999"));
  EXPECT_EQ(manager.CurrentLevelGenerate(), saved) << "the saved level itself is left as it is";
}

// A saved level of 20,000 unknown entries around the known ones: all unknown ones go in one
// pass (they went one erase at a time), the known ones keep their order, and the log names
// the first few and counts the rest instead of writing 20,000 lines.
TEST_F(LevelManagerTest, ManyUnknownIdentifiersGoInOnePassWithACountedLogLine) {
  auto& manager = Make();
  LevelData saved;
  saved.Index = 5;
  saved.Board.push_back("[1]001");
  for (int i = 0; i < 20000; ++i) saved.Board.push_back(fmt::format("[7]{:03}", i));
  saved.Board.push_back("[2]001");
  manager.SetCurrentLevelGenerate(saved);
  engine::LogCapture log;
  auto level = manager.GetLevel(5);
  ASSERT_TRUE(level.Ok());
  EXPECT_EQ(level->Board, (std::vector<std::string>{"[1]001", "[2]001"}));
  EXPECT_TRUE(log.Contains("\"[7]000\""));
  EXPECT_TRUE(log.Contains("19992 more entries"));
  // Eight entries get a line each and one more line counts the rest: 20000 - 8 = 19992, so 9
  // errors in all.
  EXPECT_EQ(log.Errors().size(), 9u);
}

TEST_F(LevelManagerTest, CarryOverCountTable) {
  struct Row {
    const char* name;
    int size;
    int level;
    float percentNew;
    float percentDelta;
    int expected;
  };
  // The rows fit k = (level - 1) % 4 and (100 - p - k * d) * size / 100 with the fraction dropped.
  // Level 8 with 20 entries, p = 30 and d = 10 has k = 3, so 40 * 20 / 100 = 8. The result is not
  // clamped: p = 90 leaves -20 percent, which is -2 of 10 entries.
  const std::vector<Row> rows = {
      {"k=1: 5.5 rounds down", 10, 6, 40, 5, 5},
      {"k=0 at level 5 carries 100-p", 10, 5, 40, 5, 6},
      {"k=0 at level 9", 20, 9, 30, 10, 14},
      {"k=0 at level 13", 20, 13, 30, 10, 14},
      {"k=3 at level 8 carries 100-p-3d", 20, 8, 30, 10, 8},
      {"k=2 at level 3", 7, 3, 20, 10, 4},
      {"level 1 is k=0", 10, 1, 0, 50, 10},
      {"all new carries nothing", 10, 6, 100, 0, 0},
      {"share above 100 is negative", 10, 8, 90, 10, -2},
      {"single precision: 3.99999976 rounds to 3 (double gives 4)", 10, 4, 0.15f, 19.95f, 3},
      {"odd size", 7, 2, 45, 5, 3},
      {"empty board", 0, 6, 40, 5, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(LevelManager::CarryOverCount(row.size, row.level, row.percentNew, row.percentDelta),
              row.expected);
  }
}

TEST_F(LevelManagerTest, NextLevelGeneratesFromTheLastHandMadeThenFromTheSavedLevel) {
  auto& levels = Make();
  ASSERT_TRUE(levels.LoadGeneration(kTable).Ok());
  // Current level 1 is below N = 3: nothing is generated yet.
  EXPECT_EQ(levels.CurrentLevelGenerate().Index, -1);

  levels.NextLevel();  // 1 -> 2, still below N
  EXPECT_EQ(source->CurrentLevel(), 2);
  EXPECT_EQ(levels.CurrentLevelGenerate().Index, -1);

  levels.NextLevel();  // 2 -> 3 = N: built from hand-made position 2
  EXPECT_EQ(source->CurrentLevel(), 3);
  const LevelData third = levels.CurrentLevelGenerate();
  EXPECT_EQ(third.Index, 3);
  ASSERT_GE(third.Board.size(), 6u);
  ASSERT_LT(third.Board.size(), 9u);
  // Level 3 (k = 2) with p = 40, d = 5 carries (100 - 50) * size / 100 entries, all of
  // them from the base board and placed first.
  const int carried = LevelManager::CarryOverCount(static_cast<int>(third.Board.size()), 3, 40, 5);
  // The board of hand-made position 2. Sizes 6, 7 and 8 carry 3, 3 and 4 entries at 50 percent, so
  // these four are enough for every size that can be drawn.
  const std::vector<std::string> base = {"[1]001", "[1]002", "[2]001", "[2]002"};
  for (int i = 0; i < std::min<int>(carried, 4); ++i) EXPECT_TRUE(Has(base, third.Board[i]));
  // A countdown is 9 seconds per entry less the drawn cut: 6 entries give 54 seconds, and a cut of
  // 2 to 5 leaves 52 to 49. Solving for the cut lets the check work for any drawn size.
  const int seconds = static_cast<int>(third.Board.size()) * 9 - third.Duration;
  EXPECT_GE(seconds, 2);
  EXPECT_LT(seconds, 6);

  levels.NextLevel();  // 3 -> 4: built from the saved level 3
  const LevelData fourth = levels.CurrentLevelGenerate();
  EXPECT_EQ(fourth.Index, 4);
  // Level 4 has k = 3, so 100 - 40 - 15 = 45 percent is carried: 2 of 6 entries, 3 of 7 or 3 of 8.
  const int carry4 = LevelManager::CarryOverCount(static_cast<int>(fourth.Board.size()), 4, 40, 5);
  for (int i = 0; i < carry4; ++i) EXPECT_TRUE(Has(third.Board, fourth.Board[i])) << i;

  // Past the first table entry the second one applies (Level 20 > 10).
  source->SetCurrentLevel(15);
  levels.NextLevel();
  const LevelData sixteenth = levels.CurrentLevelGenerate();
  EXPECT_EQ(sixteenth.Index, 16);
  EXPECT_EQ(sixteenth.Board.size(), 12u);
  EXPECT_EQ(sixteenth.Duration, 12 * 9);
}

// The saved level number is the player's data: at the largest int NextLevel overflowed,
// and a number below 1 played a level that does not exist.
TEST_F(LevelManagerTest, SavedLevelNumbersAtTheEdgesStayInRange) {
  struct Row {
    const char* name;
    int32_t saved;
    int32_t read;
    int32_t afterNext;
  };
  const Row rows[] = {
      {"largest int", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
       std::numeric_limits<int32_t>::max()},
      {"zero", 0, 1, 2},
      {"smallest int", std::numeric_limits<int32_t>::min(), 1, 2},
  };
  auto& levels = Make();
  ASSERT_TRUE(levels.LoadGeneration(kTable).Ok());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Writing the preference directly goes around the source's setter, so the limits have to be
    // applied when the number is read. The saved 0 reads as 1, and NextLevel then stores 2.
    prefs->SetInt(Game::PrefsLevelSource::KEY_CURRENT_LEVEL, row.saved);
    EXPECT_EQ(source->CurrentLevel(), row.read);
    levels.NextLevel();
    EXPECT_EQ(source->CurrentLevel(), row.afterNext);
    // Generated levels start past the hand-made ones (N = 3 here).
    if (row.afterNext >= 3) {
      // Reached by the first row only, whose number lies far beyond the table's last entry (20)
      // and must still generate. The other rows end at 2, below N, and leave that saved level in
      // place.
      EXPECT_EQ(levels.CurrentLevelGenerate().Index, row.afterNext);
    }
  }
}

TEST_F(LevelManagerTest, GeneratedBoardsRepeatOnlyCarriedIdentifiers) {
  auto& levels = Make();
  // Everything is carried over (PercentNew 0) from a base board with a repeat.
  ASSERT_TRUE(levels
                  .LoadGeneration(R"([{"Level":1000,"PercentNew":0,"PercentDelta":0,
                                       "Range":[6,7],"Duration":[0,1]}])")
                  .Ok());
  LevelData base;
  base.Index = 10;
  base.Board = {"[2]001", "[2]001", "[2]002"};
  levels.SetCurrentLevelGenerate(base);
  // The full share of 6 entries would be carried, but the base has only 3. Those 3 are taken and
  // the other 3 are drawn new from the catalogue.
  levels.GenerateNextLevel(11);
  const LevelData next = levels.CurrentLevelGenerate();
  ASSERT_EQ(next.Board.size(), 6u);
  // All three base entries come first, in the order they were drawn, repeat included.
  std::multiset<std::string> head(next.Board.begin(), next.Board.begin() + 3);
  EXPECT_EQ(head, (std::multiset<std::string>{"[2]001", "[2]001", "[2]002"}));
  // The new entries repeat nothing already on the board.
  std::set<std::string> tail(next.Board.begin() + 3, next.Board.end());
  // Three distinct values among three entries rule out repeats within the tail; the count over the
  // whole board then rules out a repeat of a carried entry.
  EXPECT_EQ(tail.size(), 3u);
  for (const auto& id : tail) {
    EXPECT_EQ(std::count(next.Board.begin(), next.Board.end(), id), 1) << id;
    EXPECT_TRUE(catalogue.Contains(id)) << id;
  }
}

TEST_F(LevelManagerTest, GeneratedLevelIsNeverATutorial) {
  auto& levels = Make();
  // Up to 20 seconds off a 1-entry board's 9: most draws would go below 0.
  ASSERT_TRUE(levels
                  .LoadGeneration(R"([{"Level":1000,"PercentNew":100,"PercentDelta":0,
                                       "Range":[1,2],"Duration":[5,21]}])")
                  .Ok());
  // Cuts run from 5 to 20 seconds, so a cut of 10 would give 9 - 10 = -1 and pass for a tutorial.
  // Cuts of 9 and more must end at 0. The set is kept to prove that such draws really occurred, as
  // the loop alone would also pass without them.
  std::set<int> durations;
  for (int n = 3; n < 60; ++n) {
    levels.GenerateNextLevel(n);
    const LevelData level = levels.CurrentLevelGenerate();
    ASSERT_EQ(level.Index, n);
    EXPECT_FALSE(level.IsTutorial()) << "level " << n << " Duration " << level.Duration;
    durations.insert(level.Duration);
  }
  EXPECT_TRUE(durations.count(0)) << "draws past 9 seconds play without countdown";
}

TEST_F(LevelManagerTest, SmallCatalogueGivesAShorterBoardNotACrash) {
  // Four identifiers for a drawn size of 10. With PercentNew 100 nothing is carried, and new
  // entries may not repeat, so the board ends at 4 while the countdown stays 10 * 9 = 90.
  catalogue = Game::ObjectCatalogue::FromIds(levelstest::GroupIds({{"1", 4}}));
  auto& levels = Make();
  ASSERT_TRUE(levels
                  .LoadGeneration(R"([{"Level":1000,"PercentNew":100,"PercentDelta":0,
                                       "Range":[10,11],"Duration":[0,1]}])")
                  .Ok());
  engine::LogCapture log;
  levels.GenerateNextLevel(5);
  const LevelData level = levels.CurrentLevelGenerate();
  EXPECT_EQ(level.Index, 5);
  EXPECT_EQ(level.Board.size(), 4u);
  EXPECT_EQ(level.Duration, 90) << "the countdown follows the drawn size";
  EXPECT_TRUE(log.Contains("level 5"));
}

TEST_F(LevelManagerTest, BadOrMissingTableKeepsTheSavedLevel) {
  // Level 7 is past the hand-made ones, so a generated level is due and its absence matters when
  // the table fails to load.
  prefs->SetInt("CURRENT_LEVEL", 7);
  auto& levels = Make();
  engine::LogCapture log;
  const auto status = levels.LoadGeneration("[{\"Level\":", "Data/level_generation");
  ASSERT_FALSE(status.Ok());
  EXPECT_NE(status.ErrorMessage().find("Data/level_generation"), std::string::npos);
  EXPECT_TRUE(log.Contains("Data/level_generation"));
  EXPECT_TRUE(levels.LevelGenerations().empty());
  // Nothing could be generated and nothing was written.
  EXPECT_FALSE(prefs->HasKey(LevelManager::KEY_LEVEL_GENERATION));
  EXPECT_TRUE(log.Contains("no generation table"));

  // A good table loaded later replaces nothing else and generates the missing level.
  ASSERT_TRUE(levels.LoadGeneration(kTable).Ok());
  EXPECT_EQ(levels.CurrentLevelGenerate().Index, 7);
  const LevelData seven = levels.CurrentLevelGenerate();
  // A saved level is not replaced by a later LoadGeneration.
  ASSERT_TRUE(levels.LoadGeneration(kTable).Ok());
  // The size, entries and cut are drawn at random, so an equal record shows that the second load
  // did not generate again.
  EXPECT_EQ(levels.CurrentLevelGenerate(), seven);
}

}  // namespace
