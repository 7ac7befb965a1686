/*
 * Runs the whole demo program in-process with made-up command lines and compares exit codes: 0 for
 * help and for a five-frame headless run, 2 for an argument or a script it refuses.
 */
#include "tools/demo/DemoProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int RunProgram(std::vector<std::string> args) {
  args.insert(args.begin(), "velmoth_demo");
  std::vector<char*> argv;
  // The pointers borrow the strings' buffers, so args must not change after this loop.
  for (auto& a : args) argv.push_back(a.data());
  return Game::RunDemoProgram("velmoth_demo", static_cast<int>(argv.size()), argv.data());
}

TEST(DemoProgramTest, ExitCodesTellAGoodRunFromABadCommandLine) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    int code;
  };
  const Row rows[] = {
      {"usage", {"--help"}, 0},
      {"an unknown argument", {"--bogus"}, 2},
      {"a script that is not there", {"--headless", "--script", "/nonexistent/s.json"}, 2},
      {"a short headless run", {"--headless", "--frames", "5"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RunProgram(row.args), row.code);
  }
}

}  // namespace
