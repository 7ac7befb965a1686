/*
 * Runs the level export from source texts to files on disk and reads the results back. The fixture
 * provides a catalogue with groups "a" and "b" and an empty output folder; the helpers supply a
 * group mix and a source list for levels 2 to 80. The tests cover a full export, a gap in the
 * source list, unreadable texts, and the board building step on its own, where reused identifiers
 * come before fresh ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "src/levels/LevelManager.h"
#include "src/levels/authoring/LevelImporter.h"
#include "src/objects/ObjectCatalogue.h"
#include "tests/src/levels/LevelsTestSupport.h"

namespace {

using Game::LevelData;
using Game::ObjectCatalogue;

// Levels 2..80 with `count` board entries each; level 2 computes its countdown, level 3
// is marked as a tutorial by Time 0, the rest count 50 seconds.
std::string SourceList(int count, int skip = -1) {
  // Only the length of Models matters to these tests, so the entries are all zero.
  std::string models = "[";
  for (int i = 0; i < count; ++i) models += (i ? ",0" : "0");
  models += "]";
  std::string text = "{";
  for (int n = 2; n <= 80; ++n) {
    if (n == skip) continue;
    const int time = n == 2 ? -1 : n == 3 ? 0 : 50;
    // The comma depends on whether text has grown past its opening brace, so the list stays valid
    // JSON whichever level is skipped. Doubled braces print as single ones.
    text += fmt::format("{}\"{}\":{{\"Models\":{},\"Time\":{}}}", text.size() > 1 ? "," : "", n,
                        models, time);
  }
  return text + "}";
}

// Each entry applies up to and including its Level, starting after the entry before it, so levels
// 21 to 80 draw half from "a" and half from "b".
constexpr const char* kMix =
    R"([{"Level":10,"Groups":[{"Group":"a","Percent":100}],"PercentNew":50,"PercentDelta":0},
        {"Level":20,"Groups":[{"Group":"b","Percent":100}],"PercentNew":50,"PercentDelta":0},
        {"Level":80,"Groups":[{"Group":"a","Percent":50},{"Group":"b","Percent":50}],
         "PercentNew":50,"PercentDelta":0}])";

class ImportLevelsTest : public levelstest::LevelManagerFixture {
 protected:
  ImportLevelsTest() {
    // Ten identifiers per letter group are plenty for boards of four, yet few enough for the last
    // test to run a group dry.
    catalogue = ObjectCatalogue::FromIds(levelstest::GroupIds({{"1", 30}, {"a", 10}, {"b", 10}}));
    out = folder.Path() / "out";
    std::filesystem::create_directories(out);
  }

  // A file that is missing or does not parse records a failure and gives a default level, so the
  // caller's own checks still run.
  LevelData Read(int n) const {
    std::ifstream in(out / fmt::format("level_{}.json", n));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto level = LevelData::FromJson(text, fmt::format("level_{}.json", n));
    EXPECT_TRUE(level.Ok()) << level.ErrorMessage();
    return level ? *level : LevelData{};
  }

  std::filesystem::path out;
};

TEST_F(ImportLevelsTest, WritesLevelsTwoToEightyWithTheirMixAndCountdowns) {
  auto& levels = Make();
  // Supplies the generation table for the level made at the end of the export. Its single entry
  // allows only boards of 5, the upper end of Range being exclusive.
  ASSERT_TRUE(levels
                  .LoadGeneration(R"([{"Level":1000,"PercentNew":50,"PercentDelta":0,
                                       "Range":[5,6],"Duration":[0,1]}])")
                  .Ok());
  Game::LevelImporter importer(levels);
  // Capture must begin before the import for its progress lines to be seen.
  engine::LogCapture log;
  ASSERT_TRUE(importer.ImportLevels(kMix, SourceList(4), out).Ok());
  // Progress lines are information; a clean export reports no error.
  EXPECT_TRUE(log.Contains("Path: " + out.string()));
  EXPECT_TRUE(log.Contains("Save Level: 80"));
  // The streamed front() is evaluated only when the check fails, so an empty list is never read.
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  EXPECT_FALSE(std::filesystem::exists(out / "level_1.json"));
  EXPECT_FALSE(std::filesystem::exists(out / "level_81.json"));

  auto allIn = [](const LevelData& level, const char* group) {
    return std::all_of(level.Board.begin(), level.Board.end(),
                       [&](const std::string& id) { return ObjectCatalogue::InGroup(id, group); });
  };
  for (int n = 2; n <= 80; ++n) {
    SCOPED_TRACE(fmt::format("level {}", n));
    const LevelData level = Read(n);
    EXPECT_EQ(level.Index, n);
    ASSERT_EQ(level.Board.size(), 4u);
    // The first mix entry (Level 10) covers levels 2 to 10, the second 11 to 20.
    if (n <= 10) {
      EXPECT_TRUE(allIn(level, "a"));
    }
    if (n >= 11 && n <= 20) {
      EXPECT_TRUE(allIn(level, "b"));
    }
    if (n > 20) {
      // Half of four entries is two from "a", which leaves two for "b".
      EXPECT_EQ(
          std::count_if(level.Board.begin(), level.Board.end(),
                        [](const std::string& id) { return ObjectCatalogue::InGroup(id, "a"); }),
          2);
    }
    // Level 2 has a negative Time, so its countdown is computed as 4 entries at 9 seconds, 36 in
    // all. Level 3 has Time 0, which becomes the tutorial's -1. The others keep the listed 50.
    const int expectedDuration = n == 2 ? 4 * 9 : n == 3 ? -1 : 50;
    EXPECT_EQ(level.Duration, expectedDuration);
  }
  // Half of each board is carried into the next level of the same group mix.
  for (int n = 3; n <= 10; ++n) {
    SCOPED_TRACE(fmt::format("level {}", n));
    const LevelData before = Read(n - 1);
    const LevelData level = Read(n);
    const auto shared = std::count_if(level.Board.begin(), level.Board.end(), [&](const auto& id) {
      return std::find(before.Board.begin(), before.Board.end(), id) != before.Board.end();
    });
    EXPECT_GE(shared, 2);
  }
  // The export ends by generating level 82.
  EXPECT_EQ(levels.CurrentLevelGenerate().Index, 82);
}

TEST_F(ImportLevelsTest, MissingSourceLevelIsReportedAndTheOthersAreWritten) {
  Game::LevelImporter importer(Make());
  engine::LogCapture log;
  const auto status = importer.ImportLevels(kMix, SourceList(4, /*skip=*/7), out);
  ASSERT_FALSE(status.Ok());
  // The error is the caller's to report, once.
  EXPECT_FALSE(log.Contains("level \"7\""));
  EXPECT_NE(status.ErrorMessage().find("level \"7\""), std::string::npos) << status.ErrorMessage();
  // A gap costs only its own file: levels on both sides of it are still written, though the status
  // as a whole is a failure.
  EXPECT_FALSE(std::filesystem::exists(out / "level_7.json"));
  EXPECT_TRUE(std::filesystem::exists(out / "level_6.json"));
  EXPECT_TRUE(std::filesystem::exists(out / "level_80.json"));
}

TEST_F(ImportLevelsTest, BadSourceTextsStopBeforeWritingAnything) {
  Game::LevelImporter levels(Make());
  const auto badMix = levels.ImportLevels("[{", SourceList(4), out, "Data/level_configs");
  ASSERT_FALSE(badMix.Ok());
  EXPECT_NE(badMix.ErrorMessage().find("Data/level_configs"), std::string::npos);
  // The mix is valid this time, so the failure can only come from the source list, and the message
  // must carry that list's name.
  const auto badList =
      levels.ImportLevels(kMix, "{\"2\":", out, "Data/level_configs", "Data/levels");
  ASSERT_FALSE(badList.Ok());
  EXPECT_NE(badList.ErrorMessage().find("Data/levels"), std::string::npos);
  // An empty folder after both calls shows that the two texts are parsed before the first file is
  // written.
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(ImportLevelsTest, PoolIdsPreferReusedIdentifiersAndKeepGroupShares) {
  Game::LevelImporter levels(Make());
  Game::LevelConfigData mix;
  mix.Groups = {{"a", 25.0f}, {"1", 75.0f}};
  // Covers the matching cases: "[11]001" must not count as group "1", "[b]001" belongs to no group
  // in the mix, and the repeated "[1]003" must be taken twice.
  std::vector<std::string> reuse = {"[1]003", "[11]001", "[a]004", "[1]003", "[b]001"};
  const auto board = levels.CreatePoolIDs(mix, 8, reuse);
  ASSERT_EQ(board.size(), 8u);
  // Group "a" gets floor(25 * 8 / 100) = 2, led by the reused "[a]004"; group "1" the rest,
  // led by both reused "[1]003" entries.
  EXPECT_EQ(board[0], "[a]004");
  EXPECT_TRUE(ObjectCatalogue::InGroup(board[1], "a"));
  EXPECT_NE(board[1], "[a]004");
  EXPECT_EQ(board[2], "[1]003");
  EXPECT_EQ(board[3], "[1]003");
  // Fresh picks fill the remaining four places of group "1" and may repeat neither each other nor
  // a reused identifier.
  for (size_t i = 4; i < board.size(); ++i) {
    EXPECT_TRUE(ObjectCatalogue::InGroup(board[i], "1"));
    EXPECT_EQ(std::count(board.begin(), board.end(), board[i]), 1) << board[i];
  }
  // Found identifiers leave the reuse list; the others stay.
  EXPECT_EQ(reuse, (std::vector<std::string>{"[11]001", "[b]001"}));

  // A group with too few identifiers gives a shorter board.
  Game::LevelConfigData small;
  small.Groups = {{"b", 100.0f}};
  std::vector<std::string> none;
  // Group "b" holds ten identifiers, so a request for 14 stops at 10.
  EXPECT_EQ(levels.CreatePoolIDs(small, 14, none).size(), 10u);
}

}  // namespace
