/*
 * Checks how the tutorial script is parsed from JSON text and how the parsed script is matched
 * against the number of objects a level places. The first three tests work on text or values built
 * in place, so a failure there points to the parsing or the count check. The last one loads the
 * real resources and passes them through the same two calls, first FromJson and then
 * CheckObjectCount. Failures come back as a status whose message the tests compare by its start
 * and by one telling fragment, so rewording a message can break them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "src/core/C.h"
#include "src/gameplay/TutorialData.h"
#include "src/levels/LevelData.h"

namespace gameplay_test {
namespace {

using Game::TutorialData;

// Only a label here: the text is handed over directly, and this string has to come back at the
// front of each error message.
constexpr const char* kSource = "Data/tutorial_data";

TEST(TutorialDataTest, ReadsPositionsAndSteps) {
  auto data = TutorialData::FromJson(
      R"({"Positions":[{"x":-1.8,"y":0.6,"z":2.5},{"x":0,"y":0.6,"z":-1.5},{"x":3,"y":1,"z":0}],)"
      R"("Steps":[2,0],"Note":"unknown keys are left alone"})",
      kSource);
  ASSERT_TRUE(data.Ok()) << data.ErrorMessage();
  ASSERT_EQ(data->Positions.size(), 3u);
  EXPECT_EQ(data->Positions[0], engine::Vector3(-1.8f, 0.6f, 2.5f));
  EXPECT_EQ(data->Positions[2], engine::Vector3(3, 1, 0));
  // Steps 2 then 0 must come back unsorted.
  EXPECT_EQ(data->Steps, (std::vector<int32_t>{2, 0})) << "the order as written";
}

TEST(TutorialDataTest, BadDataNamesTheFileAndEntry) {
  struct Row {
    const char* name;
    std::string text;
    const char* says;
  };
  // A fragment without outer braces, so a row can append its own Steps. It defines objects 0 and
  // 1, which makes 2 the first step number out of range.
  const std::string two = R"("Positions":[{"x":0,"y":0,"z":0},{"x":1,"y":0,"z":0}])";
  // Each row breaks one thing. 1e39 is a valid JSON number but exceeds the largest float, about
  // 3.4e38. 4294967296 is 2^32, which would become 0, a valid object, if it were cut to 32 bits
  // before the range check.
  const Row rows[] = {
      {"not JSON", "{\"Positions\": [", "not valid JSON"},
      {"not an object", "[1, 2]", "not a JSON object"},
      {"no positions", R"({"Steps":[0]})", "\"Positions\" is missing"},
      {"positions not a list", R"({"Positions":{"x":0},"Steps":[0]})", "\"Positions\" is not"},
      {"point not an object", R"({"Positions":[{"x":0,"y":0,"z":0},[1,2,3]],"Steps":[0]})",
       "\"Positions\" entry 1 is not an object"},
      {"point without z", R"({"Positions":[{"x":0,"y":0}],"Steps":[0]})",
       "\"Positions\" entry 0: \"z\" is missing"},
      {"coordinate a string", R"({"Positions":[{"x":"1","y":0,"z":0}],"Steps":[0]})",
       "\"Positions\" entry 0: \"x\" is not a number"},
      {"coordinate past a float", R"({"Positions":[{"x":0,"y":1e39,"z":0}],"Steps":[0]})",
       "\"Positions\" entry 0: \"y\" is not a number"},
      {"coordinate far off the board", R"({"Positions":[{"x":0,"y":0,"z":-5000}],"Steps":[0]})",
       "\"Positions\" entry 0: \"z\" is not a number"},
      {"no steps", "{" + two + "}", "\"Steps\" is missing"},
      {"steps not a list", "{" + two + R"(,"Steps":1})", "\"Steps\" is not an array"},
      {"no step at all", "{" + two + R"(,"Steps":[]})", "\"Steps\" is empty"},
      {"a step not a whole number", "{" + two + R"(,"Steps":[0,0.5]})", "\"Steps\" entry 1"},
      {"a step as a string", "{" + two + R"(,"Steps":["1"]})", "\"Steps\" entry 0"},
      {"a step below 0", "{" + two + R"(,"Steps":[-1]})", "\"Steps\" entry 0"},
      {"a step without a position", "{" + two + R"(,"Steps":[0,2]})",
       "\"Steps\" entry 1 is not an object number from 0 to 1"},
      {"a step past 32 bits", "{" + two + R"(,"Steps":[4294967296]})", "\"Steps\" entry 0"},
      {"a step twice", "{" + two + R"(,"Steps":[1,0,1]})",
       "\"Steps\" entry 2 lists object 1 a second time"},
      {"nested too deep", std::string(300, '[') + std::string(300, ']'), "nested deeper"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto data = TutorialData::FromJson(row.text, kSource);
    ASSERT_FALSE(data.Ok());
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(data.ErrorMessage().rfind(kSource, 0), 0u) << data.ErrorMessage();
    EXPECT_NE(data.ErrorMessage().find(row.says), std::string::npos) << data.ErrorMessage();
  }
}

TEST(TutorialDataTest, CheckObjectCountWantsAPositionPerObjectAndAnObjectPerStep) {
  TutorialData data;
  // Nine positions with 5 as the highest step accept 6 to 9 objects: with 5 objects the numbers
  // end at 4, and with 12 the last three have no position.
  data.Positions.assign(9, engine::Vector3(0));
  data.Steps = {4, 0, 5};
  struct Row {
    const char* name;
    int objects;
    const char* says;  // nullptr: fits
  };
  const Row rows[] = {
      {"every position used", 9, nullptr},
      {"fewer objects than positions", 6, nullptr},
      {"the highest step not placed", 5, "\"Steps\" leads to object 5, the level places 5"},
      {"more objects than positions", 12, "\"Positions\" holds 9 points, the level places 12"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::Status fits = data.CheckObjectCount(row.objects, kSource);
    if (!row.says) {
      EXPECT_TRUE(fits.Ok()) << fits.ErrorMessage();
      continue;
    }
    ASSERT_FALSE(fits.Ok());
    EXPECT_EQ(fits.ErrorMessage().rfind(kSource, 0), 0u);
    EXPECT_NE(fits.ErrorMessage().find(row.says), std::string::npos) << fits.ErrorMessage();
  }
  // Zero objects do not exceed zero positions, so the refusal has to come from the empty step
  // list.
  EXPECT_FALSE(TutorialData().CheckObjectCount(0, kSource).Ok()) << "a script without steps";
}

// The shipped script fits the shipped tutorial level and leads through whole groups, so the
// scripted picks collect what they pick.
TEST(TutorialDataTest, ShippedScriptFitsTheTutorialLevel) {
  auto text = engine::Resources::LoadText(TutorialData::ResourcePath);
  ASSERT_TRUE(text.Ok()) << text.ErrorMessage();
  auto data = TutorialData::FromJson(*text, TutorialData::ResourcePath);
  ASSERT_TRUE(data.Ok()) << data.ErrorMessage();

  auto levelText = engine::Resources::LoadText("Levels/level_1");
  ASSERT_TRUE(levelText.Ok()) << levelText.ErrorMessage();
  auto level = Game::LevelData::FromJson(*levelText, "Levels/level_1");
  ASSERT_TRUE(level.Ok()) << level.ErrorMessage();
  EXPECT_TRUE(level->IsTutorial());
  EXPECT_EQ(level->Board, (std::vector<std::string>{"[1]003", "[1]025", "[1]028"}));

  const int count = Game::C::GameConfig::CountMatch;
  // Each board entry places CountMatch objects, numbered in one consecutive run per entry.
  const int objects = static_cast<int>(level->Board.size()) * count;
  engine::Status fits = data->CheckObjectCount(objects, TutorialData::ResourcePath);
  EXPECT_TRUE(fits.Ok()) << fits.ErrorMessage();
  std::vector<int> picksPerEntry(level->Board.size(), 0);
  // Dividing by the run length gives the board entry: were CountMatch 3, step 4 would count for
  // entry 1. The range check is needed because the EXPECT above does not stop the test, and a bad
  // step would index outside the vector.
  for (int32_t step : data->Steps)
    if (step >= 0 && step < objects) ++picksPerEntry[static_cast<size_t>(step / count)];
  // A partly picked entry would leave its objects uncollected when the script ends.
  for (int picks : picksPerEntry) EXPECT_TRUE(picks == 0 || picks == count) << picks;
  // Objects a finger could mistake for one another are at least one object apart.
  for (size_t i = 0; i < data->Positions.size(); ++i)
    for (size_t j = i + 1; j < data->Positions.size(); ++j)
      EXPECT_GE(glm::distance(data->Positions[i], data->Positions[j]), 1.5f) << i << " " << j;
}

}  // namespace
}  // namespace gameplay_test
