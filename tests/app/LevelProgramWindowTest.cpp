#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/LevelProgram.h"
#include "engine/gfx/Image.h"

namespace {

// The game in a window: its sound output, through SDL's "disk" driver, which writes what it
// plays to a file (32-bit float stereo), a driver that does not exist, and the picture a
// headless run takes in its hidden window. Skipped where no window can be opened (the
// program then runs headless, silent and blind).
class LevelProgramWindowTest : public ::testing::Test {
 protected:
  LevelProgramWindowTest() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-sound-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    for (const char* name : {"XDG_DATA_HOME", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"})
      if (const char* was = std::getenv(name)) saved.push_back({name, was});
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
  ~LevelProgramWindowTest() override {
    for (const char* name : {"XDG_DATA_HOME", "SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"})
      unsetenv(name);
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  struct Outcome {
    int code;
    std::string out, err;
  };
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), "velmoth");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome o;
    o.code = Game::RunLevelProgram("velmoth", static_cast<int>(argv.size()), argv.data());
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
  }

  std::filesystem::path folder;
  std::vector<std::pair<std::string, std::string>> saved;
};

// In a window the app-open ad waits for its close button, as a player closes it.
constexpr const char* kCloseTheAppOpenAd = R"([{"wait": 2.0}, {"down": [430, 850]},
                                               {"wait": 0.1}, {"up": [430, 850]}])";

TEST_F(LevelProgramWindowTest, APickIsHeardOnTheSoundOutput) {
  const std::filesystem::path sound = folder / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
  // The app-open ad closed by its close button, then the tutorial's first object, where its
  // fixed layout puts it in a 540 x 960 window, once the boot has faded into play.
  const std::filesystem::path script = folder / "pick.json";
  std::ofstream(script) << R"([{"wait": 2.0}, {"down": [430, 850]}, {"wait": 0.1},
                              {"up": [430, 850]}, {"wait": 1.9},
                              {"down": [160, 668]}, {"wait": 0.1},
                              {"up": [160, 668]}, {"wait": 2}])";
  const Outcome o = Run({"--level", "1", "--script", script.string(), "--frames", "420"});
  if (o.out.find("window (video driver") == std::string::npos)
    GTEST_SKIP() << "no window here: " << o.err;
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err.find("no sound device"), std::string::npos) << o.err;
  ASSERT_NE(o.out.find("1 in the holder"), std::string::npos) << o.out;

  std::ifstream in(sound, std::ios::binary);
  std::vector<float> samples;
  float v = 0;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
  ASSERT_GT(samples.size(), 44100u) << "seconds of output were written";
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.05f) << "the object's arrival in the holder was played";
}

TEST_F(LevelProgramWindowTest, WithoutASoundDeviceTheGamePlaysOnSilently) {
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  const std::filesystem::path script = folder / "close-ad.json";
  std::ofstream(script) << kCloseTheAppOpenAd;
  const Outcome o = Run({"--level", "2", "--script", script.string(), "--frames", "300"});
  if (o.out.find("window (video driver") == std::string::npos)
    GTEST_SKIP() << "no window here: " << o.err;
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.err.find("no sound device could be opened"), std::string::npos) << o.err;
  EXPECT_NE(o.out.find("level 2: 12 objects on the board"), std::string::npos) << o.out;
}

TEST_F(LevelProgramWindowTest, AHeadlessScreenshotShowsThePlayScreenOverTheBoard) {
  const std::filesystem::path picture = folder / "level2.png";
  const Outcome o =
      Run({"--headless", "--level", "2", "--frames", "240", "--screenshot", picture.string()});
  if (o.err.find("running headless and screenshots will be blank") != std::string::npos)
    GTEST_SKIP() << "no window here: " << o.err;
  EXPECT_EQ(o.code, 0) << o.err;
  std::ifstream in(picture, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  auto image = engine::Image::Decode(bytes, picture.string());
  ASSERT_TRUE(image) << image.ErrorMessage();
  ASSERT_EQ((*image)->Width(), 540);
  ASSERT_EQ((*image)->Height(), 960);
  // The top bar, the board's floor and the booster bar, each in its own colour (the bar
  // sits above the banner's place, drawn or not).
  const engine::Color top = (*image)->GetPixel(270, 8);
  const engine::Color board = (*image)->GetPixel(20, 400);
  const engine::Color bar = (*image)->GetPixel(270, 880);
  auto differ = [](engine::Color a, engine::Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.2f;
  };
  EXPECT_TRUE(differ(top, board));
  EXPECT_TRUE(differ(board, engine::Color::Black())) << "the board is drawn, not left black";
  EXPECT_TRUE(differ(top, engine::Color::Black()));
  EXPECT_TRUE(differ(bar, board));
}

// The window opens at the size it was left at in the last run (window.txt in the data
// folder), or at the default 540 × 960 when what was left there is damaged, too small or off
// every screen; the run's end remembers the size it had.
TEST_F(LevelProgramWindowTest, TheWindowOpensAsItWasLeftAndABadMemoryOpensTheDefault) {
  const std::filesystem::path file = folder / "velmoth" / "window.txt";
  struct Row {
    const char* name;
    std::string remembered;  // empty: no file
    const char* opens;
  };
  const Row rows[] = {
      {"a first run", "", "540x960 window"},
      {"a size left there", "width=600\nheight=800\n", "600x800 window"},
      {"a size and place left there", "width=610\nheight=820\nx=20\ny=30\n", "610x820 window"},
      {"a damaged file", "width=600\nhei", "540x960 window"},
      {"too small to play", "width=20\nheight=20\n", "540x960 window"},
      {"off every screen", "width=600\nheight=800\nx=-90000\ny=40\n", "540x960 window"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(file);
    if (!row.remembered.empty()) std::ofstream(file) << row.remembered;
    const Outcome o = Run({"--frames", "3"});
    if (o.out.find("window (video driver") == std::string::npos)
      GTEST_SKIP() << "no window here: " << o.err;
    if (o.out.find("video driver offscreen") != std::string::npos)
      GTEST_SKIP() << "the offscreen driver has no desktop to remember a window on";
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find(row.opens), std::string::npos) << o.out;
    std::ifstream in(file);
    const std::string left{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string size(row.opens, std::string_view(row.opens).find(' '));
    const std::string width = size.substr(0, size.find('x'));
    const std::string height = size.substr(size.find('x') + 1);
    EXPECT_NE(left.find("width=" + width + "\n"), std::string::npos) << left;
    EXPECT_NE(left.find("height=" + height + "\n"), std::string::npos) << left;
  }
}

}  // namespace
