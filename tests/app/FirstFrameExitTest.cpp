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

// The game executable itself, started as a process of its own with
// VELMOTH_EXIT_AFTER_FIRST_FRAME (start-up timing ends it with _Exit, so it cannot run
// inside the test's process), in a data folder of the test's own.
class FirstFrameExit : public ::testing::Test {
 protected:
  FirstFrameExit() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-first-frame-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
  }
  ~FirstFrameExit() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  struct Outcome {
    int status = -1;  // the exit code; -1 when it did not exit normally
    std::string out;
  };
  Outcome Run(std::vector<std::string> args) {
    const std::string outPath = (folder / "out.txt").string();
    args.insert(args.begin(), VELMOTH_GAME_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"VELMOTH_EXIT_AFTER_FIRST_FRAME=1",
                                    "XDG_DATA_HOME=" + folder.string()};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("VELMOTH_EXIT_AFTER"))
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
    std::ifstream in(outPath);
    o.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return o;
  }

  std::filesystem::path folder;
};

TEST_F(FirstFrameExit, AWindowedRunEndsWithZeroOnceItsFirstFrameIsPresented) {
  const Outcome o = Run({"--level", "2"});
  if (o.out.find("window (video driver") == std::string::npos)
    GTEST_SKIP() << "no window here: " << o.out;
  EXPECT_EQ(o.status, 0) << o.out;
  // The run's own end (its summary and the saved profile) is never reached.
  EXPECT_EQ(o.out.find("After "), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("Profile:"), std::string::npos) << o.out;
}

TEST_F(FirstFrameExit, AHeadlessRunEndsAfterOneFrameInsteadOfItsTenSeconds) {
  const Outcome o = Run({"--headless", "--level", "2"});
  EXPECT_EQ(o.status, 0) << o.out;
  // A headless run prints where play stands once a second; one frame never gets there.
  EXPECT_EQ(o.out.find("t=  1.0s"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("After "), std::string::npos) << o.out;
}

}  // namespace
