#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The game executable's answers to --help, --version and a bad command line, read from its
// own stdout and stderr and exit code, as a shell or a desktop launcher sees them.
class CommandLine : public ::testing::Test {
 protected:
  CommandLine() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-command-line-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
  }
  ~CommandLine() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  struct Outcome {
    int status = -1;  // the exit code; -1 when it did not exit normally
    std::string out, err;
  };
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Outcome Run(std::vector<std::string> args, std::vector<std::string> unset = {},
              std::vector<std::string> set = {}) {
    const std::string outPath = (folder / "out.txt").string();
    const std::string errPath = (folder / "err.txt").string();
    args.insert(args.begin(), VELMOTH_GAME_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + folder.string()};
    for (const std::string& entry : set) {
      env.push_back(entry);
      unset.push_back(entry.substr(0, entry.find('=')));
    }
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool keep = !entry.starts_with("XDG_DATA_HOME=");
      for (const std::string& name : unset) keep = keep && !entry.starts_with(name + "=");
      if (keep) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    Outcome o;
    const int spawned =
        posix_spawn(&pid, VELMOTH_GAME_EXE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "could not start " << VELMOTH_GAME_EXE;
      return o;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
    o.out = Read(outPath);
    o.err = Read(errPath);
    return o;
  }

  std::filesystem::path folder;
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
