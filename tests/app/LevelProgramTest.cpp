#include "app/LevelProgram.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/prefs/Preferences.h"

namespace {

// Runs the program as `velmoth ARGS` with a data folder of the test's own (XDG_DATA_HOME),
// so the profile it saves is fresh and can be read back.
class LevelProgramTest : public ::testing::Test {
 protected:
  LevelProgramTest() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    if (const char* was = std::getenv("XDG_DATA_HOME")) savedDataHome = was;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    InstantAds();
  }

  // The ad network answers at once and its ads last no time: boot shows the app-open ad
  // and goes on within frames (the network keeps real time, which a headless run outpaces,
  // and nobody is there to close an ad), so a script's timings are the game's own.
  void InstantAds() const {
    std::filesystem::create_directories(folder / "velmoth");
    std::ofstream(folder / "velmoth" / "sdk_settings.json")
        << R"({"mobile_ads": {"initialize_after_ms": 0, "load_latency_ms": 0, "show_duration_ms": 0, "paid_after_ms": 0}})";
  }
  ~LevelProgramTest() override {
    if (savedDataHome)
      setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "velmoth");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return Game::RunLevelProgram("velmoth", static_cast<int>(argv.size()), argv.data());
  }
  std::filesystem::path PrefsFile() const { return folder / "velmoth" / "prefs.sqlite"; }

  std::filesystem::path folder;
  std::optional<std::string> savedDataHome;
};

TEST_F(LevelProgramTest, ExitCodesTellAGoodRunFromABadCommandLine) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* says;  // on stderr; empty: nothing asked
  };
  const Row rows[] = {
      {"usage", {"--help"}, 0, ""},
      {"an unknown argument", {"--bogus"}, 2, "unknown argument '--bogus'"},
      {"level 0", {"--headless", "--level", "0"}, 2, "there is no level 0"},
      {"a negative level", {"--headless", "--level", "-1"}, 2, "there is no level -1"},
      {"a level that is no number", {"--headless", "--level", "x"}, 2, "'x' is not a whole number"},
      {"a level with a fraction", {"--headless", "--level", "2.5"}, 2, "not a whole number"},
      {"a level past the int range", {"--headless", "--level", "99999999999"}, 2, "too large"},
      {"a level without its number", {"--headless", "--level"}, 2, "--level needs a level number"},
      {"a script that is not there", {"--headless", "--script", "/nonexistent/s.json"}, 2, ""},
      {"a short headless run", {"--headless", "--frames", "5"}, 0, ""},
      {"the tutorial", {"--headless", "--level", "1", "--frames", "5"}, 0, ""},
      {"a generated level past the hand-made ones",
       {"--headless", "--level", "120", "--frames", "5"},
       0,
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStderr();
    const int code = Run(row.args);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, row.code);
    EXPECT_NE(err.find(row.says), std::string::npos) << err;
  }
}

// The debug channel opens only where asked and only on a free path: a run with it ends with
// its socket removed; one whose path is taken refuses to start (exit 2) and leaves the file.
TEST_F(LevelProgramTest, TheDebugChannelOpensOnAFreePathOnly) {
  const std::filesystem::path socket = folder / "channel.sock";
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run({"--headless", "--frames", "5", "--debug-channel", socket.string()}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Debug channel: " + socket.string()), std::string::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket goes with the run";

  const std::filesystem::path taken = folder / "notes.txt";
  std::ofstream(taken) << "mine";
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run({"--headless", "--frames", "5", "--debug-channel", taken.string()}), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("the path exists already"), std::string::npos) << err;
  std::ifstream kept(taken);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "mine");
}

TEST_F(LevelProgramTest, HeadlessLevelThreePlaysPicksByTouchesAndSavesTheProfile) {
  // 540 x 960 headless: the boot (1.5 s, then the fade into play), the booster
  // introduction's OK button, then three picks of different objects, each aimed where the
  // object lies on the screen.
  const std::filesystem::path script = folder / "picks.json";
  std::ofstream(script) << R"([
    {"wait": 3.4}, {"down": [270, 290]}, {"wait": 0.1}, {"up": [270, 290]}, {"wait": 7},
    {"down": "Object_[1]019"}, {"wait": 0.1}, {"up": "Object_[1]019"}, {"wait": 1},
    {"down": "Object_[1]007"}, {"wait": 0.1}, {"up": "Object_[1]007"}, {"wait": 1},
    {"down": "Object_[1]023"}, {"wait": 0.1}, {"up": "Object_[1]023"}, {"wait": 2}
  ])";
  // The same pile every run: the program draws from the process-wide random source.
  engine::Random::Seed(2024);
  testing::internal::CaptureStdout();
  const int code = Run({"--headless", "--level", "3", "--script", script.string()});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  EXPECT_NE(out.find("level 3: 12 objects on the board"), std::string::npos)
      << "three of the fifteen picked:\n"
      << out;

  engine::Preferences saved(PrefsFile());
  EXPECT_EQ(saved.GetInt("CURRENT_LEVEL"), 3);
  EXPECT_EQ(saved.GetInt("INTRODUCTION_BOOSTER_HINT"), 1) << "the introduction was seen";

  // The next start without a level boots to home, where the player is.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run({"--headless", "--frames", "180"}), 0);
  const std::string next = testing::internal::GetCapturedStdout();
  EXPECT_NE(next.find("After 180 frames, home: level 3,"), std::string::npos) << next;
}

TEST_F(LevelProgramTest, ARunReportsItsSessionAndPlayToTheLogThatEventsShows) {
  // Answers come at once and the app-open ad lasts no time, so a short run sees them all
  // (headless, nobody taps an ad's close: it plays out on the network's own timer);
  // everything else as the game ships.
  std::filesystem::create_directories(folder / "velmoth");
  std::ofstream(folder / "velmoth" / "sdk_settings.json")
      << R"({"firebase_app": {"ready_after_ms": 0}, "advertising_id": {"answer_after_ms": 0},
             "facebook": {"init_after_ms": 0},
             "mobile_ads": {"initialize_after_ms": 0, "load_latency_ms": 0,
                            "show_duration_ms": 0, "paid_after_ms": 0}})";
  testing::internal::CaptureStdout();
  // Long enough for the boot and the level's start.
  EXPECT_EQ(Run({"--headless", "--level", "2", "--frames", "240"}), 0);
  (void)testing::internal::GetCapturedStdout();

  testing::internal::CaptureStdout();
  EXPECT_EQ(Run({"events"}), 0);
  const std::string table = testing::internal::GetCapturedStdout();
  std::vector<size_t> at;
  for (const char* row :
       {"session_start", "user_property Device", "user_property Version", "event game_start",
        "session_end", "mobile_ads           show", "event bi_ad_impression"}) {
    SCOPED_TRACE(row);
    at.push_back(table.find(row));
    EXPECT_NE(at.back(), std::string::npos) << table;
  }
  EXPECT_LT(at.front(), at[3]) << "the session starts before play";
  EXPECT_GT(at[4], at[3]) << "and ends after it";
  EXPECT_LT(at[5], at[3]) << "the boot's app-open ad shows before the level starts";
  EXPECT_LT(at[6], at[3]) << "and its impression is reported";
  EXPECT_EQ(table.find("(bad line)"), std::string::npos) << table;
}

}  // namespace
