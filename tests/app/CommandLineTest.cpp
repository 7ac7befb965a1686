#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/GameProcess.h"

namespace {

// The game executable's answers to --help, --version and a bad command line, read from its
// own stdout and stderr and exit code, as a shell or a desktop launcher sees them.
class CommandLine : public ::testing::Test {
 protected:
  using Outcome = app_test::GameProcess::Outcome;
  Outcome Run(std::vector<std::string> args, std::vector<std::string> unset = {},
              const std::vector<std::string>& set = {}) {
    return game.Run(std::move(args), std::move(unset), set);
  }

  app_test::GameProcess game{"command-line"};
  const std::filesystem::path& folder = game.Folder();
};

TEST_F(CommandLine, VersionPrintsTheProjectVersionAndNothingElse) {
  const Outcome o = Run({"--version"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, std::string("velmoth ") + VELMOTH_PROJECT_VERSION + "\n");
  EXPECT_EQ(o.err, "");
  EXPECT_FALSE(std::filesystem::exists(folder / "velmoth")) << "nothing was started or saved";
}

TEST_F(CommandLine, HelpListsEveryOptionOneALineAndStartsNothing) {
  for (const char* ask : {"--help", "-h"}) {
    SCOPED_TRACE(ask);
    const Outcome o = Run({ask});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    for (const char* option : {"--headless", "--frames N", "--screenshot FILE", "--script FILE",
                               "--autoplay", "--level N", "--cheats", "--version", "--help"})
      EXPECT_NE(o.out.find(std::string("\n  ") + option), std::string::npos) << option << " in:\n"
                                                                             << o.out;
    EXPECT_EQ(o.out.find("After "), std::string::npos) << "the game did not run";
    EXPECT_FALSE(std::filesystem::exists(folder / "velmoth"));
  }
}

// A command line the game cannot follow says what is wrong on stderr, shows the options and
// exits 2, before any window, data folder or service.
TEST_F(CommandLine, ABadCommandLineSaysWhyAndExitsTwo) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  };
  const Row rows[] = {
      {"an unknown option",
       {"--fullscreen-please"},
       "velmoth: unknown argument '--fullscreen-please'"},
      {"a stray word", {"play"}, "velmoth: unknown argument 'play'"},
      {"an option without its value", {"--frames"}, "velmoth: --frames needs a number of frames"},
      {"a bad value after a good option",
       {"--version", "--level", "0"},
       "velmoth: --level: there is no level 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome o = Run(row.args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err.rfind(row.says, 0), 0u) << o.err;
    EXPECT_NE(o.err.find("usage: velmoth"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(std::filesystem::exists(folder / "velmoth"));
  }
}

// Without a display the game says so and plays headless, as it would be asked with
// --headless; it does not sit in a window of SDL's offscreen driver that nobody can see.
TEST_F(CommandLine, WithoutADisplayTheGameSaysSoAndRunsHeadless) {
  // Mesa's EGL probe for a display leaks a little inside a library it unloads again, out of
  // reach of the suppressions (they need its name); this run's leaks are not the game's.
  const Outcome o =
      Run({"--frames", "5"}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY"},
          {"ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("running headless"), std::string::npos) << o.err;
  EXPECT_EQ(o.out.find("window (video driver"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("After 5 frames"), std::string::npos) << o.out;
}

}  // namespace
