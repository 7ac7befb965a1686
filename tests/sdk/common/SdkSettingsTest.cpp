/*
 * Covers reading the settings file and the typed readers of a section. The file tests write
 * sdk_settings.json into a temporary folder, load it and compare the seed and sections with the
 * defaults; a missing file is silent, while a damaged one logs one error. The section test builds
 * its JSON directly and checks that a value of the wrong type or out of range gives the caller's
 * default with a warning.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "sdk/common/SdkSettings.h"

namespace sdk_test {
namespace {

namespace fs = std::filesystem;

class SdkSettingsTest : public ::testing::Test {
 protected:
  SdkSettingsTest()
      : folder(fs::temp_directory_path() / ("velmoth_sdksettings_" + std::to_string(::getpid()))) {
    // Starts from an empty folder, so a settings file left by an earlier run cannot reach the
    // missing-file test.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~SdkSettingsTest() override { fs::remove_all(folder); }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before LoadFrom reads it.
  void Write(const std::string& text) {
    std::ofstream(folder / sdk::SdkSettings::kFileName, std::ios::binary) << text;
  }
  fs::path folder;
};

TEST_F(SdkSettingsTest, AMissingFileGivesTheDefaultsSilently) {
  engine::LogCapture log;
  sdk::SdkSettings settings = sdk::SdkSettings::LoadFrom(folder);
  EXPECT_EQ(settings.Seed(), 1u);
  EXPECT_FALSE(settings.Section("firebase_app").Has("answer"));
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SdkSettingsTest, ADamagedFileIsLoggedAndGivesTheDefaults) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"cut short", "{\"seed\": 7, \"firebase_app\": {"},
      {"not an object", "[1, 2]"},
      {"not JSON", "seed = 7"},
      {"empty", ""},
      {"nested past the limit", std::string(300, '[') + std::string(300, ']')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Write(row.text);
    // A new capture for each row, made after the write, so that the count of one error belongs to
    // this load alone.
    engine::LogCapture log;
    sdk::SdkSettings settings = sdk::SdkSettings::LoadFrom(folder);
    EXPECT_EQ(settings.Seed(), 1u);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("sdk_settings.json"), std::string::npos) << log.Errors()[0];
  }
  // A folder where the file should be is refused too, without hanging.
  fs::remove(folder / sdk::SdkSettings::kFileName);
  fs::create_directories(folder / sdk::SdkSettings::kFileName);
  engine::LogCapture log;
  EXPECT_EQ(sdk::SdkSettings::LoadFrom(folder).Seed(), 1u);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(SdkSettingsTest, AGoodFileGivesItsSeedAndSections) {
  Write(R"({"seed": 7, "firebase_app": {"answer": "never", "ready_after_ms": 50}})");
  sdk::SdkSettings settings = sdk::SdkSettings::LoadFrom(folder);
  EXPECT_EQ(settings.Seed(), 7u);
  EXPECT_EQ(settings.Section("firebase_app").Text("answer", "available"), "never");
  // 200 is the default and 0 to 1000 the accepted range, so 50 shows that the file's value was
  // used.
  EXPECT_EQ(settings.Section("firebase_app").Integer("ready_after_ms", 200, 0, 1000), 50);
}

TEST(SdkSectionTest, ReadersRefuseWrongTypesAndValuesOutOfRange) {
  // 18446744073709551615 is 2^64 - 1: it fits an unsigned 64-bit integer but not int64_t, where a
  // plain cast would turn it into -1. The reader must refuse it instead of wrapping.
  sdk::SdkSection section("s", nlohmann::json::parse(R"({
      "rate": 0.25, "big_rate": 1.5, "rate_text": "0.5",
      "count": 3, "huge": 18446744073709551615, "fraction": 2.5, "negative": -1,
      "on": true, "on_number": 1, "name": "x", "name_number": 5})"));
  struct Row {
    const char* name;
    std::function<std::string()> read;
    std::string expected;
    bool warned;
  };
  // Reads with default 0.1 and range 0 to 1, so 1.5 is refused and comes back as 0.1 rather than
  // clamped to 1.
  auto num = [&](const char* key) {
    return [&section, key] { return std::to_string(section.Number(key, 0.1, 0, 1)); };
  };
  // Reads with default 9 and range 0 to 100. 2.5 must come back as 9, not as a rounded 2 or 3.
  auto integer = [&](const char* key) {
    return [&section, key] { return std::to_string(section.Integer(key, 9, 0, 100)); };
  };
  const Row rows[] = {
      {"number in range", num("rate"), std::to_string(0.25), false},
      {"number over its range", num("big_rate"), std::to_string(0.1), true},
      {"number given as text", num("rate_text"), std::to_string(0.1), true},
      {"number missing", num("none"), std::to_string(0.1), false},
      {"integer in range", integer("count"), "3", false},
      {"integer beyond int64", integer("huge"), "9", true},
      {"integer with a fraction", integer("fraction"), "9", true},
      {"integer under its range", integer("negative"), "9", true},
      {"flag", [&] { return std::to_string(section.Flag("on", false)); }, "1", false},
      {"flag given as number", [&] { return std::to_string(section.Flag("on_number", false)); },
       "0", true},
      {"text", [&] { return section.Text("name", "d"); }, "x", false},
      {"text given as number", [&] { return section.Text("name_number", "d"); }, "d", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    engine::LogCapture log;
    EXPECT_EQ(row.read(), row.expected);
    // A missing key gives the default without a warning; only a value that is present but unusable
    // is logged.
    EXPECT_EQ(!log.Lines().empty(), row.warned);
    if (row.warned) {
      // The section is named "s", so the warning has to contain that name followed by a dot.
      EXPECT_NE(log.Lines()[0].find("s."), std::string::npos) << log.Lines()[0];
    }
  }
}

}  // namespace
}  // namespace sdk_test
