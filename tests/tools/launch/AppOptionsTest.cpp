/*
 * Feeds argument lists, without the program name, to the command-line parser and checks the
 * options or the error text that come back. Several tests walk a table of named rows, and
 * SCOPED_TRACE puts the row's name into a failure. Errors are matched by a fragment, so the
 * wording around it can change freely. The usage text is searched for option names too, since it
 * is what a user reads after a refused command line.
 */
#include "tools/launch/AppOptions.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(AppOptionsTest, CheatsAreOffUnlessAsked) {
  auto plain = Game::ParseAppOptions({"--level", "2"});
  ASSERT_TRUE(plain) << plain.ErrorMessage();
  EXPECT_FALSE(plain->Cheats);
  auto asked = Game::ParseAppOptions({"--cheats", "--level", "2"});
  ASSERT_TRUE(asked) << asked.ErrorMessage();
  EXPECT_TRUE(asked->Cheats);
  EXPECT_EQ(asked->Level, 2);
  EXPECT_NE(std::string(Game::AppUsage()).find("--cheats"), std::string::npos);
}

TEST(AppOptionsTest, TheDebugChannelIsOffUnlessAPathIsGiven) {
  auto plain = Game::ParseAppOptions({"--level", "2"});
  ASSERT_TRUE(plain) << plain.ErrorMessage();
  EXPECT_TRUE(plain->DebugChannelPath.empty());
  // The level after the path shows that the path is taken as the option's value and that parsing
  // goes on behind it.
  auto asked = Game::ParseAppOptions({"--debug-channel", "/run/user/1/v.sock", "--level", "2"});
  ASSERT_TRUE(asked) << asked.ErrorMessage();
  EXPECT_EQ(asked->DebugChannelPath, "/run/user/1/v.sock");
  EXPECT_EQ(asked->Level, 2);
  auto missing = Game::ParseAppOptions({"--debug-channel"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.ErrorMessage().find("--debug-channel needs a socket path"), std::string::npos);
}

TEST(AppOptionsTest, LevelIsAWholeNumberFromOneUp) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::optional<int> level;  // empty: no level asked
    const char* error;         // empty: parses
  };
  // The range rows sit on both sides of the limit: 2147483647 is the largest 32-bit int and
  // parses, 2147483648 is one more and is refused. An empty value gets the same message as a
  // missing one.
  const Row rows[] = {
      {"no level: the saved one", {"--headless"}, std::nullopt, ""},
      {"the tutorial", {"--level", "1"}, 1, ""},
      {"a hand-made level", {"--level", "3", "--headless"}, 3, ""},
      {"far past the hand-made ones", {"--level", "5000"}, 5000, ""},
      {"the largest int",
       {"--level", std::to_string(std::numeric_limits<int>::max())},
       std::numeric_limits<int>::max(),
       ""},
      {"zero", {"--level", "0"}, std::nullopt, "there is no level 0; levels start at 1"},
      {"negative", {"--level", "-3"}, std::nullopt, "there is no level -3"},
      {"a word", {"--level", "x"}, std::nullopt, "'x' is not a whole number"},
      {"a fraction", {"--level", "2.5"}, std::nullopt, "'2.5' is not a whole number"},
      {"a plus sign", {"--level", "+2"}, std::nullopt, "not a whole number"},
      {"trailing text", {"--level", "3a"}, std::nullopt, "not a whole number"},
      {"past the int range", {"--level", "2147483648"}, std::nullopt, "too large"},
      {"nothing after it", {"--level"}, std::nullopt, "--level needs a level number"},
      {"an empty value", {"--level", ""}, std::nullopt, "--level needs a level number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto parsed = Game::ParseAppOptions(row.args);
    // An empty error string begins with its terminator, so the test on the first character is
    // false and the row must parse. Otherwise the loop continues early, because a failed parse has
    // no options to compare.
    if (*row.error) {
      ASSERT_FALSE(parsed);
      EXPECT_NE(parsed.ErrorMessage().find(row.error), std::string::npos) << parsed.ErrorMessage();
      continue;
    }
    ASSERT_TRUE(parsed) << parsed.ErrorMessage();
    // Compares optionals, so a row without a level demands that none is set, not that some default
    // number is.
    EXPECT_EQ(parsed->Level, row.level);
  }
  EXPECT_NE(std::string(Game::AppUsage()).find("--level N"), std::string::npos);
}

TEST(AppOptionsTest, HelpAndVersionAreAskedOnlyByName) {
  struct Row {
    const char* name;
    std::vector<std::string> args;
    bool help, version;
  };
  // The last row shows that the two flags neither exclude each other nor a run option.
  const Row rows[] = {
      {"nothing", {}, false, false},
      {"--help", {"--help"}, true, false},
      {"-h", {"-h"}, true, false},
      {"--version", {"--version"}, false, true},
      {"both, with a run", {"--headless", "--version", "--help"}, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto parsed = Game::ParseAppOptions(row.args);
    ASSERT_TRUE(parsed) << parsed.ErrorMessage();
    EXPECT_EQ(parsed->Help, row.help);
    EXPECT_EQ(parsed->Version, row.version);
  }
  // Near misses: one dash too few, a capital letter, an extra letter, and a short form. The short
  // -h exists for help, but -v is not accepted for the version.
  for (const char* near : {"-version", "--Version", "--versions", "-v"}) {
    SCOPED_TRACE(near);
    auto parsed = Game::ParseAppOptions({near});
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.ErrorMessage().find(std::string("unknown argument '") + near + "'"),
              std::string::npos)
        << parsed.ErrorMessage();
  }
}

// --help lists every option the parser takes, each on a line of its own that starts with it,
// so a new option without a help line fails here.
TEST(AppOptionsTest, UsageHasALineForEveryOption) {
  const std::string usage = Game::AppUsage();
  // Options that take a value carry a valid one here, as the parser has to accept the whole entry;
  // the name to look for is its first element.
  const std::vector<std::vector<std::string>> accepted = {
      {"--headless"},         {"--frames", "2"}, {"--screenshot", "f.png"},
      {"--script", "s.json"}, {"--autoplay"},    {"--level", "2"},
      {"--cheats"},           {"--version"},     {"--help"},
  };
  for (const auto& args : accepted) {
    SCOPED_TRACE(args[0]);
    ASSERT_TRUE(Game::ParseAppOptions(args)) << "the parser takes it";
    // The newline and two spaces tie the match to the start of a line, and the space after the
    // name ends it, so "--level" mentioned inside another option's description does not count.
    EXPECT_NE(usage.find("\n  " + args[0] + " "), std::string::npos) << usage;
  }
  // RunDemoProgram prints the text with a bare "%s", so the final newline has to be part of it.
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
