/*
 * Tests that the file readers return whole regular files up to a byte cap and refuse everything
 * else with an error that starts with the path. The fixture supplies a scratch folder for the
 * files.
 */
#include "engine/core/FileRead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The process id in the folder's name keeps test processes running at the same time apart; the
// destructor removes the folder with all its content.
class FileReadTest : public testing::Test {
 protected:
  FileReadTest() {
    folder = fs::temp_directory_path() / ("velmoth-fileread-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  ~FileReadTest() override { fs::remove_all(folder); }
  fs::path Write(const std::string& name, const std::string& content) {
    fs::path file = folder / name;
    // The temporary stream closes at the end of the statement, so the content is on file before
    // the path is returned. Binary mode keeps the byte count exact for the cap.
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }
  fs::path folder;
};

// Data files come from the player's disk or a command line: whatever is named, the read
// ends at once with the text or a reason, and never takes more than its cap.
TEST_F(FileReadTest, ReadsRegularFilesWithinTheCapAndRefusesTheRest) {
  // Opening a pipe for reading normally blocks until a writer appears, so a reader that did not
  // refuse it would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  struct Row {
    const char* name;
    fs::path path;
    size_t cap;
    bool ok;
    std::string expect;  // the content, or a fragment of the error
  };
  const Row rows[] = {
      {"regular file", Write("a.json", "[1, 2]"), 100, true, "[1, 2]"},
      {"empty file", Write("empty", ""), 100, true, ""},
      {"exactly the cap", Write("ten", "0123456789"), 10, true, "0123456789"},
      {"one byte over", Write("eleven", "0123456789X"), 10, false, "larger than 10 bytes"},
      {"missing", folder / "missing", 100, false, "cannot open"},
      {"folder", folder, 100, false, "not a regular file"},
      {"pipe without a writer", folder / "pipe", 100, false, "not a regular file"},
      {"endless device", "/dev/zero", 100, false, "not a regular file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto text = engine::ReadTextFile(row.path, row.cap);
    ASSERT_EQ(text.Ok(), row.ok) << (text.Ok() ? *text : text.ErrorMessage());
    if (row.ok) {
      EXPECT_EQ(*text, row.expect);
      auto bytes = engine::ReadBinaryFile(row.path, row.cap);
      ASSERT_TRUE(bytes.Ok());
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), row.expect);
    } else {
      EXPECT_NE(text.ErrorMessage().find(row.expect), std::string::npos) << text.ErrorMessage();
      // Searching backwards from position 0 can match only at the very start.
      EXPECT_EQ(text.ErrorMessage().rfind(row.path.string(), 0), 0u) << "names the file";
    }
  }
}

}  // namespace
