#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/scene/World.h"
#include "tools/launch/PlayScript.h"

namespace {

// Frames a script needs until it has run all its steps, at 60 frames per second;
// -1 when it has not finished within `maxFrames`.
int FramesToFinish(Game::PlayScript& script, engine::World& world, int maxFrames) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (script.Finished()) return frame;
    script.Advance(world, 1.0f / 60.0f, [](const std::string&) { return true; });
  }
  return script.Finished() ? maxFrames : -1;
}

TEST(PlayScriptTest, WaitsLastTheirFrameTimeAndEveryWaitEnds) {
  struct Row {
    const char* name;
    const char* text;
    int minFrames, maxFrames;
  };
  // Waits of a tenth of a second count down in float steps that can end just below zero;
  // each must still end after its own six frames.
  const Row rows[] = {
      {"one wait", R"([{"wait": 1.0}])", 59, 62},
      {"wait around a tap", R"([{"wait": 0.5}, {"down": [10, 10]}, {"wait": 0.1},
                                {"up": [10, 10]}, {"wait": 0.3}])",
       52, 56},
      {"many short waits", R"([{"wait": 0.1}, {"wait": 0.1}, {"wait": 0.1}, {"wait": 0.1},
                               {"wait": 0.1}, {"wait": 0.1}, {"wait": 0.7}])",
       76, 82},
      {"zero waits", R"([{"wait": 0}, {"down": [1, 1]}, {"wait": 0}, {"up": [1, 1]}])", 0, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World world;
    auto script = Game::PlayScript::Parse(row.text, row.name);
    ASSERT_TRUE(script.Ok()) << script.ErrorMessage();
    int frames = FramesToFinish(script.Value(), world, 600);
    EXPECT_GE(frames, row.minFrames);
    EXPECT_LE(frames, row.maxFrames);
    EXPECT_EQ(script->Failures(), 0);
  }
}

// Long waits at 60 frames per second: in float, 3,600 s ended 169 frames late and
// 600,000 s never ended (a sixtieth is below the float step at that size).
TEST(PlayScriptTest, LongWaitsEndOnTime) {
  struct Row {
    const char* name;
    const char* text;
    int64_t frames;
  };
  const Row rows[] = {
      {"an hour", R"([{"wait": 3600}])", 216000},
      {"about a week", R"([{"wait": 600000}])", 36000000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    engine::World world;
    auto script = Game::PlayScript::Parse(row.text, row.name);
    ASSERT_TRUE(script.Ok()) << script.ErrorMessage();
    int64_t frames = 0;
    for (; !script->Finished() && frames < row.frames + 10; ++frames)
      script->Advance(world, 1.0f / 60.0f, nullptr);
    EXPECT_TRUE(script->Finished());
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(row.frames), 2.0);
  }
}

// --script names any path: only a regular file within the cap is read.
TEST(PlayScriptTest, ScriptFilesThatAreNotRegularOrTooLargeAreRefused) {
  auto fromDevice = Game::PlayScript::Load("/dev/zero");
  ASSERT_FALSE(fromDevice.Ok());
  EXPECT_NE(fromDevice.ErrorMessage().find("not a regular file"), std::string::npos)
      << fromDevice.ErrorMessage();
  std::string big = testing::TempDir() + "velmoth-big-script.json";
  std::ofstream(big) << "[" << std::string(Game::PlayScript::MaxFileBytes, ' ') << "]";
  auto fromBig = Game::PlayScript::Load(big);
  std::remove(big.c_str());
  ASSERT_FALSE(fromBig.Ok());
  EXPECT_NE(fromBig.ErrorMessage().find("larger than"), std::string::npos) << fromBig.ErrorMessage();
}

TEST(PlayScriptTest, BadScriptsAreRefusedNamingTheStep) {
  struct Row {
    const char* name;
    const char* text;
    const char* expected;  // part of the error
  };
  const Row rows[] = {
      {"not json", "[{", "not valid JSON"},
      {"not an array", R"({"wait": 1})", "array of steps"},
      {"unknown kind", R"([{"wait": 1}, {"jump": 2}])", "step 1 has unknown kind 'jump'"},
      {"negative wait", R"([{"wait": -1}])", "step 0 (wait)"},
      {"bad point", R"([{"down": [1, "x"]}])", "step 0 (down)"},
      {"two keys", R"([{"down": [1, 1], "up": [1, 1]}])", "step 0 must be an object"},
      {"empty screenshot", R"([{"screenshot": ""}])", "step 0 (screenshot)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto script = Game::PlayScript::Parse(row.text, "play.json");
    ASSERT_FALSE(script.Ok());
    EXPECT_NE(script.ErrorMessage().find("play.json"), std::string::npos) << script.ErrorMessage();
    EXPECT_NE(script.ErrorMessage().find(row.expected), std::string::npos) << script.ErrorMessage();
  }
}

TEST(PlayScriptTest, StepsThatCannotRunAreCountedAndSkipped) {
  engine::World world;
  auto script = Game::PlayScript::Parse(
      R"([{"down": "NoSuchObject"}, {"screenshot": "a.png"}, {"wait": 0.05}])", "play.json");
  ASSERT_TRUE(script.Ok()) << script.ErrorMessage();
  for (int i = 0; i < 10 && !script->Finished(); ++i)
    script->Advance(world, 1.0f / 60.0f, [](const std::string&) { return false; });
  EXPECT_TRUE(script->Finished());
  EXPECT_EQ(script->Failures(), 2);
}

}  // namespace
