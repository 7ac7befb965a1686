#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

extern char** environ;

namespace app_test {

// The game executable started as a process of its own, as a shell or a desktop launcher
// starts it, with a data folder of the test's own (XDG_DATA_HOME), removed at the end.
// For what a test cannot run inside its own process: exit codes, what reaches stdout and
// stderr, a run ended by _Exit.
class GameProcess {
 public:
  struct Outcome {
    int status = -1;  // the exit code; -1 when it did not exit normally
    std::string out, err;
  };

  explicit GameProcess(std::string_view name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("velmoth-" + std::string(name) + "-XXXXXX"))
            .string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    _folder = pattern;
  }
  ~GameProcess() {
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  const std::filesystem::path& Folder() const { return _folder; }

  // Runs the game with `args` and waits for its end. The environment is the test's, less
  // the names in `unset`, with each "NAME=value" of `set` in place of its name's value.
  Outcome Run(std::vector<std::string> args, std::vector<std::string> unset = {},
              const std::vector<std::string>& set = {}) const {
    const std::string outPath = (_folder / "out.txt").string();
    const std::string errPath = (_folder / "err.txt").string();
    args.insert(args.begin(), VELMOTH_GAME_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_DATA_HOME=" + _folder.string()};
    unset.push_back("XDG_DATA_HOME");
    for (const std::string& entry : set) {
      env.push_back(entry);
      unset.push_back(entry.substr(0, entry.find('=')));
    }
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool keep = true;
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

 private:
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path _folder;
};

}  // namespace app_test
