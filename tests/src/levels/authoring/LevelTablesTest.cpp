/*
 * Checks the parsers of the two authoring tables, the source list keyed by level number and the
 * list of group mixes. Good text must give the expected fields, and bad text must give an error
 * that names the table and, where checked, the faulty key, entry or field, so that an author can
 * find the mistake.
 */
#include <gtest/gtest.h>

#include <string>

#include "src/levels/authoring/LevelConfigData.h"
#include "src/levels/authoring/SourceLevelData.h"

namespace {

TEST(LevelTablesTest, SourceListAndLevelMixParse) {
  auto sources = Game::SourceLevelData::ParseList(
      R"({"2":{"Models":[1,2,3,4],"Time":-1},"10":{"Models":[],"Time":90}})", "Data/levels");
  ASSERT_TRUE(sources.Ok()) << sources.ErrorMessage();
  // ModelCount is the length of the Models array. A negative Time is kept as read, since the
  // parser does not compute countdowns.
  EXPECT_EQ(sources->at(2).ModelCount, 4);
  EXPECT_EQ(sources->at(2).Time, -1);
  EXPECT_EQ(sources->at(10).Time, 90);

  // Keys are level numbers, so a word is refused and quoted back in the message.
  auto badKey =
      Game::SourceLevelData::ParseList(R"({"two":{"Models":[],"Time":1}})", "Data/levels");
  ASSERT_FALSE(badKey.Ok());
  EXPECT_NE(badKey.ErrorMessage().find("\"two\""), std::string::npos) << badKey.ErrorMessage();

  auto mix = Game::LevelConfigData::ParseList(
      R"([{"Level":10,"Groups":[{"Group":"1","Percent":60},{"Group":"2","Percent":40}],
           "PercentNew":30,"PercentDelta":10}])",
      "Data/level_configs");
  ASSERT_TRUE(mix.Ok()) << mix.ErrorMessage();
  ASSERT_EQ(mix->at(0).Groups.size(), 2u);
  EXPECT_EQ(mix->at(0).Groups[1].Group, "2");
  EXPECT_FLOAT_EQ(mix->at(0).Groups[0].Percent, 60.0f);

  // Group must be a string; the number 1 is not converted.
  auto badMix = Game::LevelConfigData::ParseList(R"([{"Level":10,"Groups":[{"Group":1}]}])",
                                                 "Data/level_configs");
  ASSERT_FALSE(badMix.Ok());
  EXPECT_NE(badMix.ErrorMessage().find("Data/level_configs"), std::string::npos);

  // A group share of 1e30 made the export convert an out-of-range float to int.
  struct Row {
    // The fragment is the part of the error message that identifies the rejected field.
    const char* name;
    const char* text;
    const char* fragment;
  };
  // Each row breaks one field and keeps the rest valid, so the fragment shows which check fired.
  // The last value, 1e300, is a valid double but lies far above the largest float, about 3.4e38.
  const Row rows[] = {
      {"group share 1e30",
       R"([{"Level":10,"Groups":[{"Group":"1","Percent":1e30}],"PercentNew":30,"PercentDelta":10}])",
       "\"Groups.Percent\" is missing or not a number from 0 to 100"},
      {"new share above a hundred",
       R"([{"Level":10,"Groups":[{"Group":"1","Percent":100}],"PercentNew":101,"PercentDelta":10}])",
       "\"PercentNew\""},
      {"change no float holds",
       R"([{"Level":10,"Groups":[{"Group":"1","Percent":100}],"PercentNew":30,"PercentDelta":1e300}])",
       "\"PercentDelta\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto bad = Game::LevelConfigData::ParseList(row.text, "Data/level_configs");
    ASSERT_FALSE(bad.Ok());
    // Entries are counted from 0, so the only one in each text is entry 0.
    EXPECT_NE(bad.ErrorMessage().find("Data/level_configs: entry 0"), std::string::npos);
    EXPECT_NE(bad.ErrorMessage().find(row.fragment), std::string::npos) << bad.ErrorMessage();
  }
}

}  // namespace
