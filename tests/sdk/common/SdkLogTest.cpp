/*
 * Writes records through the log and reads its files back as one JSON object per line. The tests
 * cover concurrent writers, moving a full file aside, invalid text, a path that cannot be written
 * and reopening an existing file. Sequence numbers are the main evidence that no record was lost
 * or doubled; the in-memory records are checked where the file is not available.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/common/SdkLog.h"

namespace sdk_test {
namespace {

namespace fs = std::filesystem;

// Parses without exceptions: a broken line fails the test but is still added as a discarded value,
// so the number of lines stays true.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(record.is_discarded()) << line;
    out.push_back(std::move(record));
  }
  return out;
}

class SdkLogTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder.
  // Clearing it first removes what a crashed run with the same id may have left.
  SdkLogTest()
      : folder(fs::temp_directory_path() / ("velmoth_sdklog_" + std::to_string(::getpid()))) {
    fs::remove_all(folder);
  }
  ~SdkLogTest() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(SdkLogTest, EveryRecordIsOneWholeLineAlsoFromManyThreads) {
  // Neither the test folder nor "sub" exists yet, so the log has to create the missing parent
  // folders itself.
  const fs::path file = folder / "sub" / sdk::SdkLog::kFileName;
  {
    sdk::SdkLog log(file);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
      writers.emplace_back([&log, t] {
        for (int i = 0; i < 200; ++i)
          log.Write("test", "call", {{"thread", t}, {"i", i}, {"pad", std::string(50, 'x')}});
      });
    for (auto& w : writers) w.join();
  }
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 800u);
  std::set<uint64_t> seqs;
  for (const auto& r : lines) {
    seqs.insert(r.at("seq").get<uint64_t>());
    EXPECT_EQ(r.at("sdk"), "test");
    EXPECT_EQ(r.at("record"), "call");
    EXPECT_EQ(r.at("time").get<std::string>().size(), 24u);  // 2026-12-25T08:45:03.120Z
  }
  // Four threads times 200 writes give 800 records. 800 distinct numbers running from 1 to 800
  // leave no room for a gap or a repeat.
  EXPECT_EQ(seqs.size(), 800u);
  EXPECT_EQ(*seqs.begin(), 1u);
  EXPECT_EQ(*seqs.rbegin(), 800u);
}

TEST_F(SdkLogTest, AFullFileMovesAsideAndTheLogStaysWithinTwiceItsCap) {
  const fs::path file = folder / sdk::SdkLog::kFileName;
  fs::path older = file;
  older += ".1";
  constexpr size_t kCap = 2000;
  sdk::SdkLog log(file, kCap);
  for (int i = 0; i < 300; ++i) log.Write("test", "call", {{"i", i}});
  // 300 records need far more than two files of 2000 bytes, so the file moves aside repeatedly and
  // the oldest records are lost.
  EXPECT_LE(fs::file_size(file), kCap);
  ASSERT_TRUE(fs::exists(older));
  EXPECT_LE(fs::file_size(older), kCap);
  // The newest record is in the current file, and the two files join without a gap.
  const auto current = ReadLines(file);
  const auto previous = ReadLines(older);
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(previous.empty());
  EXPECT_EQ(current.back().at("data").at("i"), 299);
  EXPECT_EQ(previous.back().at("seq").get<uint64_t>() + 1,
            current.front().at("seq").get<uint64_t>());
}

TEST_F(SdkLogTest, TextThatIsNotUtf8IsWrittenWithReplacements) {
  const fs::path file = folder / sdk::SdkLog::kFileName;
  sdk::SdkLog log(file);
  log.Write("test", "value", {{"text", std::string("caf\xE9 \xFF")}});
  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  // The bytes E9 and FF each become U+FFFD, which is EF BF BD in UTF-8; the valid text around them
  // is kept.
  EXPECT_EQ(lines[0].at("data").at("text"), "caf\xEF\xBF\xBD \xEF\xBF\xBD");
}

TEST_F(SdkLogTest, AFileThatCannotBeWrittenIsSaidOnceAndRecordsStayInMemory) {
  const fs::path file = folder / sdk::SdkLog::kFileName;
  fs::create_directories(file);  // a folder where the file should be
  engine::LogCapture capture;
  sdk::SdkLog log(file);
  log.Write("a", "x");
  log.Write("b", "y");
  log.Write("a", "z");
  EXPECT_EQ(capture.Errors().size(), 1u);
  ASSERT_EQ(log.Recent().size(), 3u);
  EXPECT_EQ(log.Recent("a", "").size(), 2u);
  EXPECT_EQ(log.Recent("a", "z").size(), 1u);
}

TEST_F(SdkLogTest, AppendsToTheFileOfAnEarlierRun) {
  const fs::path file = folder / sdk::SdkLog::kFileName;
  { sdk::SdkLog(file).Write("run", "one"); }
  { sdk::SdkLog(file).Write("run", "two"); }
  const auto lines = ReadLines(file);
  // Each temporary log is destroyed at the end of its statement, so the second one opens a file
  // that already has a line and must not truncate it.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].at("record"), "two");
}

}  // namespace
}  // namespace sdk_test
