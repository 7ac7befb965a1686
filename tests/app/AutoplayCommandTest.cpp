/*
 * Checks the self-playing mode from its argument parsing up to whole runs of the program. The
 * parsing tests call TakeAutoplayOptions, which takes the bot's arguments out of the list and
 * leaves the rest for the game, or returns an error. The fixture's tests call RunLevelProgram
 * inside the test process and judge it by its exit code, its captured stdout and the files it
 * leaves in a temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoplayOptions.h"
#include "app/LevelProgram.h"
#include "engine/core/Random.h"
#include "engine/gfx/Image.h"
#include "engine/prefs/Preferences.h"

namespace {

using Game::AutoplayOptions;

TEST(AutoplayOptionsTest, TheBotTakesItsArgumentsAndLeavesTheGamesOwn) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> left;
    bool report;
    int levels;
    float reaction;
  };
  // In the autoplay rows "--window" is taken out and keeps "--headless" from being added; without
  // it "--headless" is appended, unless the list already has it. Options not given show their
  // defaults, 10 levels and a reaction of 1.0.
  const Row rows[] = {
      {"headless unless a window is asked for",
       {"--autoplay", "--level", "4"},
       {"--level", "4", "--headless"},
       false,
       10,
       1.0f},
      {"a window", {"--autoplay", "--window", "--levels", "3"}, {}, false, 3, 1.0f},
      {"already headless",
       {"--headless", "--autoplay", "--reaction", "0.5"},
       {"--headless"},
       false,
       10,
       0.5f},
      {"a report",
       {"--report", "--levels", "3-7", "--runs", "4", "--out", "r.csv"},
       {},
       true,
       10,
       1.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = row.args;
    // The answer has two layers: an error for a bad argument, and an empty optional when neither
    // bot mode was asked for.
    auto taken = Game::TakeAutoplayOptions(args);
    ASSERT_TRUE(taken) << taken.ErrorMessage();
    ASSERT_TRUE(taken->has_value());
    const AutoplayOptions& o = **taken;
    EXPECT_EQ(args, row.left);
    EXPECT_EQ(o.Report, row.report);
    EXPECT_EQ(o.Autoplay, !row.report);
    EXPECT_EQ(o.Levels, row.levels);
    EXPECT_FLOAT_EQ(o.Reaction, row.reaction);
    // "--levels" means a range in a report and a count in autoplay: "3-7" fills the first and last
    // level here, while Levels keeps its default of 10.
    if (row.report) {
      EXPECT_EQ(o.FirstLevel, 3);
      EXPECT_EQ(o.LastLevel, 7);
      EXPECT_EQ(o.Runs, 4);
      EXPECT_EQ(o.TablePath, "r.csv");
    }
  }
  std::vector<std::string> plain = {"--headless", "--frames", "5"};
  auto none = Game::TakeAutoplayOptions(plain);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  EXPECT_EQ(plain.size(), 3u) << "a run without the bot keeps every argument";
}

TEST(AutoplayOptionsTest, ABadArgumentIsNamed) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  };
  const Row rows[] = {
      {"both at once", {"--autoplay", "--report"}, "cannot be used together"},
      {"no levels", {"--autoplay", "--levels", "0"}, "--levels"},
      {"a range backwards", {"--report", "--levels", "7-3"}, "range"},
      {"a reaction that is no number", {"--autoplay", "--reaction", "fast"}, "--reaction"},
      {"a negative reaction", {"--autoplay", "--reaction", "-1"}, "--reaction"},
      {"no runs", {"--report", "--runs", "0"}, "--runs"},
      {"a game option in a report", {"--report", "--frames", "5"}, "unknown argument '--frames'"},
      {"a table without its name", {"--report", "--out"}, "--out"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = row.args;
    auto taken = Game::TakeAutoplayOptions(args);
    ASSERT_FALSE(taken);
    // Looks for a fragment, so the wording around it may change as long as the message still names
    // the problem.
    EXPECT_NE(taken.ErrorMessage().find(row.says), std::string::npos) << taken.ErrorMessage();
  }
}

// Runs the program with a data folder of the test's own (XDG_DATA_HOME).
class AutoplayCommandTest : public ::testing::Test {
 protected:
  AutoplayCommandTest() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-autoplay-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    // mkdtemp writes the real name over the X's in the string itself, so the folder is taken from
    // it only after the call.
    folder = pattern;
    if (const char* was = std::getenv("XDG_DATA_HOME")) savedDataHome = was;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~AutoplayCommandTest() override {
    // An empty optional means the variable was not set before, which differs from set but empty,
    // so it is removed again.
    if (savedDataHome)
      setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::filesystem::remove_all(folder, ignored);
  }
  // The program's name goes in as argument 0 before any pointer is taken: argv points into these
  // strings, and a later insert could move them.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "velmoth");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return Game::RunLevelProgram("velmoth", static_cast<int>(argv.size()), argv.data());
  }

  std::filesystem::path folder;
  std::optional<std::string> savedDataHome;
};

TEST_F(AutoplayCommandTest, TheGamePlaysItselfFromTheBootAndSaysHowItWent) {
  testing::internal::CaptureStdout();
  const int code = Run({"--autoplay", "--levels", "2", "--seed", "5"});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Autoplay: 2 levels played"), std::string::npos) << out;
  EXPECT_NE(out.find("2 won, 0 lost"), std::string::npos) << out;
  EXPECT_NE(out.find("2/2"), std::string::npos) << "the progress bar reached the end\n" << out;
  // The tutorial and level 2 were won through the home screen and the level-complete screen.
  engine::Preferences saved(folder / "velmoth" / "prefs.sqlite");
  // Opened after the program has returned, so this reads what was really saved to disk.
  EXPECT_GE(saved.GetInt("CURRENT_LEVEL"), 2);
}

TEST_F(AutoplayCommandTest, TheReportWritesItsTableAndItsPicture) {
  const std::string table = (folder / "report.csv").string();
  testing::internal::CaptureStdout();
  const int code = Run({"--report", "--levels", "2-3", "--runs", "1", "--out", table});
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0) << out;
  std::ifstream in(table);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The header and one line each for levels 2 and 3.
  ASSERT_EQ(lines.size(), 3u);
  // Finding the text at position 0 is a starts-with test, so further columns may follow. The next
  // check reads as level 2, generated 0, 4 groups, 36 s, 1 run, 1 win, win rate 1.00.
  EXPECT_EQ(lines[0].rfind("level,generated,groups,duration_s,runs,wins,win_rate", 0), 0u);
  EXPECT_EQ(lines[1].rfind("2,0,4,36,1,1,1.00,", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("3,0,5,45,1,1,1.00,", 0), 0u) << lines[2];
  // The picture lies beside the table under the same name, with .png in place of .csv.
  std::ifstream png(folder / "report.png", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(png)), {});
  auto image = engine::Image::Decode(bytes, "report.png");
  ASSERT_TRUE(image) << image.ErrorMessage();
  EXPECT_EQ((*image)->Width(), 1000);
  EXPECT_NE(out.find("2 levels, 2 runs, 2 won"), std::string::npos) << out;
}

}  // namespace
