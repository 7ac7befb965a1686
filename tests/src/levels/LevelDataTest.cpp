/*
 * Checks how level records and the generation table are read from JSON text, and how a level is
 * written back and cloned. The texts are all inline, so the tests need no files and share no
 * state. Most run a table of rows through one parser. Each parser is given a source name along
 * with the text, and a rejected text must produce a message holding both that name and the key or
 * reason at fault.
 */
#include "src/levels/LevelData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/levels/LevelGenerateData.h"
#include "src/util/GameUtils.h"

namespace {

using Game::LevelData;

TEST(LevelDataTest, LevelTextKeepsKeyOrderAndRoundTrips) {
  LevelData level;
  level.Index = 7;
  level.Board = {"[2]004", "[1]003", "[2]004"};
  level.Duration = -1;
  // The text is compared as a whole, so key order, the lack of spaces, the repeated "[2]004" and
  // the written-out -1 are all part of the format. Reordering the keys breaks this test even
  // though reading would still work.
  const std::string text = level.ToJson();
  EXPECT_EQ(text, R"({"Index":7,"Board":["[2]004","[1]003","[2]004"],"Duration":-1})");
  auto back = LevelData::FromJson(text, "level_7.json");
  ASSERT_TRUE(back.Ok()) << back.ErrorMessage();
  EXPECT_EQ(*back, level);
}

// Play keeps a working copy and a backup of the loaded level; each is its own record.
TEST(LevelDataTest, CloneIsAnEqualRecordOfItsOwn) {
  struct Row {
    const char* name;
    LevelData level;
  };
  const std::vector<Row> rows = {
      {"countdown", {12, {"[2]004", "[1]003", "[2]004"}, 45}},
      {"tutorial", {1, {"[0]001"}, -1}},
      {"empty board, no countdown", {0, {}, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LevelData copy = Game::GameUtils::Clone(row.level);
    EXPECT_EQ(copy, row.level);
    copy.Board.push_back("[9]999");
    // Appending already makes the boards differ, also for the empty row. Changing the first entry
    // in place needs an entry to exist, hence the guard. Had the clone shared its board with the
    // row, both would have changed together and the comparison below would fail.
    if (!row.level.Board.empty()) copy.Board[0] = "changed";
    EXPECT_NE(copy.Board, row.level.Board);
    EXPECT_EQ(Game::GameUtils::Clone(row.level), row.level) << "the original is untouched";
  }
}

TEST(LevelDataTest, AbsentKeysKeepDefaults) {
  struct Row {
    const char* name;
    const char* text;
    int index;
    size_t boardSize;
    int duration;
  };
  // The defaults are Index 0, an empty board and 60 seconds. The last row keeps an explicit 0
  // apart from an absent key: 0 is a value of its own and must not turn into 60.
  const std::vector<Row> rows = {
      {"only index (the saved placeholder)", R"({"Index":-1})", -1, 0, 60},
      {"no duration plays 60 s", R"({"Index":4,"Board":["[1]001"]})", 4, 1, 60},
      {"empty object", "{}", 0, 0, 60},
      {"zero duration", R"({"Duration":0})", 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto level = LevelData::FromJson(row.text, "test");
    // The level is read through the result below, so a failed parse must stop here. ASSERT leaves
    // the whole test, so the rows after a failing one are not run.
    ASSERT_TRUE(level.Ok()) << level.ErrorMessage();
    EXPECT_EQ(level->Index, row.index);
    EXPECT_EQ(level->Board.size(), row.boardSize);
    EXPECT_EQ(level->Duration, row.duration);
  }
}

TEST(LevelDataTest, BadLevelTextsNameTheSourceAndKey) {
  struct Row {
    const char* name;
    const char* text;
    const char* fragment;
  };
  // 4294967296 is 2^32: cut to 32 bits it would become 0 and pass as a valid index, so the range
  // has to be checked before narrowing. The fragments for keys include the quotes, so the message
  // must quote the key.
  const std::vector<Row> rows = {
      {"not json", R"({"Index":3,"Board":[)", "not valid JSON"},
      {"array instead of object", R"([1,2])", "not a JSON object"},
      {"index as text", R"({"Index":"3"})", "\"Index\""},
      {"index too large", R"({"Index":4294967296})", "\"Index\""},
      {"fractional duration", R"({"Duration":1.5})", "\"Duration\""},
      {"board of numbers", R"({"Board":[1,2]})", "\"Board\""},
      {"board not an array", R"({"Board":"[1]001"})", "\"Board\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto level = LevelData::FromJson(row.text, "Levels/level_9.json");
    ASSERT_FALSE(level.Ok());
    EXPECT_NE(level.ErrorMessage().find("Levels/level_9.json"), std::string::npos)
        << level.ErrorMessage();
    EXPECT_NE(level.ErrorMessage().find(row.fragment), std::string::npos) << level.ErrorMessage();
  }
}

TEST(LevelTablesTest, GenerationTableReadsEntriesAndRejectsMissingBounds) {
  auto table = Game::LevelGenerateData::ParseTable(
      R"([{"Level":100,"PercentNew":40,"PercentDelta":5.5,"Range":[10,12,99],"Duration":[3,8]}])",
      "Data/level_generation");
  ASSERT_TRUE(table.Ok()) << table.ErrorMessage();
  ASSERT_EQ(table->size(), 1u);
  EXPECT_EQ(table->at(0).Level, 100);
  EXPECT_FLOAT_EQ(table->at(0).PercentDelta, 5.5f);
  // The third bound, 99, is tolerated: a range needs at least two numbers, and the "one range
  // bound" row below shows that a single one is refused.
  EXPECT_EQ(table->at(0).Range[1], 12);
  EXPECT_EQ(table->at(0).Duration[0], 3);

  struct Row {
    const char* name;
    const char* text;
    const char* fragment;
  };
  // 1e30 still fits a float but no int, while 1e300 does not even fit a float, so the two rows
  // cover different conversions. A share runs from 0 to 100, but its change may be negative, down
  // to -100.
  const std::vector<Row> rows = {
      {"not json", "[{", "not valid JSON"},
      {"empty table", "[]", "non-empty"},
      {"one range bound",
       R"([{"Level":1,"PercentNew":0,"PercentDelta":0,"Range":[5],"Duration":[1,2]}])",
       "\"Range\""},
      {"no duration", R"([{"Level":1,"PercentNew":0,"PercentDelta":0,"Range":[5,6]}])",
       "\"Duration\""},
      {"level as text",
       R"([{"Level":"1","PercentNew":0,"PercentDelta":0,"Range":[5,6],"Duration":[1,2]}])",
       "\"Level\""},
      // Out-of-range shares reached float-to-int conversions that overflow.
      {"share far beyond a hundred",
       R"([{"Level":1,"PercentNew":1e30,"PercentDelta":0,"Range":[5,6],"Duration":[1,2]}])",
       "\"PercentNew\" is missing or not a number from 0 to 100"},
      {"share no float holds",
       R"([{"Level":1,"PercentNew":1e300,"PercentDelta":0,"Range":[5,6],"Duration":[1,2]}])",
       "\"PercentNew\""},
      {"negative share",
       R"([{"Level":1,"PercentNew":-1,"PercentDelta":0,"Range":[5,6],"Duration":[1,2]}])",
       "\"PercentNew\""},
      {"change beyond a hundred",
       R"([{"Level":1,"PercentNew":40,"PercentDelta":-1e30,"Range":[5,6],"Duration":[1,2]}])",
       "\"PercentDelta\" is missing or not a number from -100 to 100"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto bad = Game::LevelGenerateData::ParseTable(row.text, "Data/level_generation");
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.ErrorMessage().find("Data/level_generation"), std::string::npos);
    EXPECT_NE(bad.ErrorMessage().find(row.fragment), std::string::npos) << bad.ErrorMessage();
  }
}

}  // namespace
