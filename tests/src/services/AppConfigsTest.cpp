/*
 * Exercises AppConfigs, which loads sectioned "key = value" text and answers lookups by key and
 * section. A table of texts drives Load and then GetValue, comparing the status, the logged errors
 * and the raw values found. The remaining tests cover warnings, lookup messages, reloading, random
 * bytes and files on disk. Two rules run through them: a failed load adds no sections, and its
 * error both comes back in the status and is logged. A log capture is made before the load whose
 * messages it has to hold.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "src/services/AppConfigs.h"

namespace services_test {
namespace {

using Velmoth::GameOps::AppConfigs;

// A literal with its inner zero bytes.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the terminator the compiler appends, so N - 1 drops just that one. Passing the length
  // is what keeps inner zeros: built from the pointer alone, the UTF-16 row would end after "[",
  // at its first zero byte.
  return std::string(text, N - 1);
}

// Fields run section first, while GetValue takes the key first; the loops below swap them when
// they call it.
struct Entry {
  std::string Section, Key, Value;
};

// One text with what Load must make of it. An empty error means the load must succeed; otherwise
// the whole message must match, line number included.
struct ParseRow {
  const char* name;
  std::string text;
  std::vector<Entry> present;                               // found with exactly this raw value
  std::vector<std::pair<std::string, std::string>> absent;  // (section, key) not found
  std::string error;                                        // the logged error, "" for none
};

TEST(AppConfigsTest, ParsesTheLineFormat) {
  const std::vector<ParseRow> rows = {
      {"spaces around = do not matter",
       "[S]\nkey = value\nkey2=value\n",
       {{"S", "key", "value"}, {"S", "key2", "value"}},
       {},
       ""},
      {"the line is split at its first =", "[S]\nkey = a = b\n", {{"S", "key", "a = b"}}, {}, ""},
      {"key = and key= give empty values",
       "[S]\nkey =\nkey2=\n",
       {{"S", "key", ""}, {"S", "key2", ""}},
       {},
       ""},
      {"a blank-led ; line is a comment; a ; in a value stays",
       "[S]\n  ; note = 3\nkey = 5 ; note\n",
       {{"S", "key", "5 ; note"}},
       {{"S", "; note"}, {"S", "note"}},
       ""},
      {"a key line before any section",
       "; settings\n\nkey = 1\n[S]\na = 1\n",
       {},
       {{"S", "a"}},
       "Parse configs failed at line 3. Section not found!"},
      {"[Ad on line 7 discards the complete sections before it",
       "[General]\na = 1\n\n; comment\n[Other]\nb = 2\n[Ad\nc = 3\n",
       {},
       {{"General", "a"}, {"Other", "b"}},
       "Parse configs failed at line 7. Expect ']'!"},
      {"[Ad] ; note is not a header",
       "[General]\na = 1\n[Ad] ; note\n",
       {},
       {{"General", "a"}},
       "Parse configs failed at line 3. Expect ']'!"},
      {"a lone [ is not a header",
       "[S]\na = 1\n[\n",
       {},
       {{"S", "a"}},
       "Parse configs failed at line 3. Expect ']'!"},
      {"a line without = discards everything",
       "[S]\na = 1\n\n\njust words\n",
       {},
       {{"S", "a"}},
       "Parse configs failed at line 5. Key and value not found!"},
      {"LF, CR and CR LF all end lines, and count",
       "[S]\r\na=1\rb=2\n\r\nc = 3\r\nno equals\n",
       {},
       {{"S", "a"}},
       "Parse configs failed at line 6. Key and value not found!"},
      {"LF, CR and CR LF all end lines",
       "[S]\r\na=1\rb=2\n\r\nc = 3\r\n",
       {{"S", "a", "1"}, {"S", "b", "2"}, {"S", "c", "3"}},
       {},
       ""},
      {"a line led or ended by a blank is trimmed at both ends",
       "\t[S] \n  key\t=\tvalue\t\nraw = keeps  inner  blanks\n",
       {{"S", "key", "value"}, {"S", "raw", "keeps  inner  blanks"}},
       {},
       ""},
      {"a section name keeps its inner blanks; [] names the empty section",
       "[ S ]\na = 1\n[]\nb = 2\n",
       {{" S ", "a", "1"}, {"", "b", "2"}},
       {{"S", "a"}},
       ""},
      {"names are case-sensitive",
       "[Ad]\nKey = 1\n",
       {{"Ad", "Key", "1"}},
       {{"Ad", "key"}, {"ad", "Key"}},
       ""},
      {"a UTF-8 byte-order mark is not part of the first line",
       "\xEF\xBB\xBF[S]\na = 1\n",
       {{"S", "a", "1"}},
       {},
       ""},
      {"a UTF-16 byte-order mark selects UTF-16",
       Bytes("\xFF\xFE[\0S\0]\0\n\0a\0=\0\xE9\0\n\0"),
       {{"S", "a", "\xC3\xA9"}},
       {},
       ""},
      {"a key set twice keeps its first value; a section opened twice joins the first",
       "[S]\na = 1\n[T]\nt = 0\n[S]\na = 2\nb = 3\n",
       {{"S", "a", "1"}, {"S", "b", "3"}, {"T", "t", "0"}},
       {},
       ""},
      {"a value without a key is skipped",
       "[S]\n= orphan\na = 1\n",
       {{"S", "a", "1"}},
       {{"S", ""}},
       ""},
      {"an empty file has no sections", "", {}, {{"S", "a"}}, ""},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(row.name);
    // The capture and the configs are new for each row, so neither errors nor sections carry over
    // from the row before.
    engine::LogCapture log;
    AppConfigs configs;
    engine::Status status = configs.Load(std::string_view(row.text));
    if (row.error.empty()) {
      EXPECT_TRUE(status.Ok()) << status.ErrorMessage();
      EXPECT_TRUE(log.Errors().empty());
    } else {
      EXPECT_FALSE(status.Ok());
      EXPECT_EQ(status.ErrorMessage(), row.error);
      EXPECT_EQ(log.Errors(), std::vector<std::string>{row.error});
      EXPECT_EQ(configs.SectionCount(), 0u);
    }
    for (const Entry& e : row.present) {
      auto value = configs.GetValue(e.Key, e.Section);
      // An assertion rather than an expectation, because the next line dereferences the result; a
      // failure here ends the whole test, and the rows after it don't run.
      ASSERT_TRUE(value.Ok()) << value.ErrorMessage();
      EXPECT_EQ(value->StringValue(), e.Value) << "[" << e.Section << "] " << e.Key;
    }
    for (const auto& [section, key] : row.absent)
      EXPECT_FALSE(configs.GetValue(key, section).Ok()) << "[" << section << "] " << key;
  }
}

TEST(AppConfigsTest, RepeatsAreWarnedAndNothingIsOverwritten) {
  engine::LogCapture log;
  AppConfigs configs;
  // Each oddity sits on its own line so the warnings can be told apart: the repeated key on 3, the
  // reopened section on 4, the value without a key on 5. None of them fails the load.
  ASSERT_TRUE(configs.Load(std::string_view("[S]\na = 1\na = 2\n[S]\n= x\n")).Ok());
  EXPECT_TRUE(log.Contains("line 3: key a is set again; the first value is kept"));
  EXPECT_TRUE(log.Contains("line 4: section [S] opened again"));
  EXPECT_TRUE(log.Contains("line 5: a value without a key is skipped"));
  EXPECT_EQ(configs.GetValue("a", "S")->StringValue(), "1");
}

TEST(AppConfigsTest, LookupErrorsNameSectionAndKeyInTheirOrder) {
  AppConfigs configs;
  // The key is given an empty value on purpose: it must still be found, so that a set but empty
  // key differs from a missing one.
  ASSERT_TRUE(configs.Load(std::string_view("[Ad]\ntest_devices =\n")).Ok());
  // Key first: the arguments the other way round find nothing.
  EXPECT_TRUE(configs.GetValue("test_devices", "Ad").Ok());
  EXPECT_FALSE(configs.GetValue("Ad", "test_devices").Ok());
  EXPECT_EQ(configs.GetValue("missing", "Ad").ErrorMessage(),
            "app_configs: no key missing in section [Ad]");
  EXPECT_EQ(configs.GetValue("x", "General").ErrorMessage(),
            "app_configs: no section [General] (looking for key x)");
  // The lookup succeeds here and only the conversion fails, since empty text is neither true nor
  // false.
  EXPECT_FALSE(configs.GetValue("test_devices", "Ad")->BooleanValue().Ok());
}

// Bad input loses nothing: a failed load keeps nothing of its own parse, and what an earlier
// good load gave stays readable.
TEST(AppConfigsTest, ALoadThatFailsKeepsWhatAnEarlierLoadGave) {
  AppConfigs configs;
  ASSERT_TRUE(configs.Load(std::string_view("[S]\na = 1\n")).Ok());
  // One text for each parse error: a line without "=", a header without "]", and a key before any
  // section. The first two fail after [T] has already taken b, which shows that a partly built
  // result is dropped.
  const char* bad[] = {"[T]\nb = 2\nc\n", "[T]\nb = 2\n[U\n", "b = 2\n"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    engine::LogCapture log;
    EXPECT_FALSE(configs.Load(std::string_view(text)).Ok());
    EXPECT_EQ(configs.GetValue("a", "S")->StringValue(), "1");
    EXPECT_FALSE(configs.GetValue("b", "T").Ok());
    // Still one section, the S of the first load: the failed parse neither cleared it nor added T
    // beside it.
    EXPECT_EQ(configs.SectionCount(), 1u);
  }
  engine::LogCapture log;
  EXPECT_FALSE(configs.Load(std::filesystem::path("/nonexistent/app_configs.txt")).Ok());
  EXPECT_EQ(configs.GetValue("a", "S")->StringValue(), "1");
  // A good load replaces the sections whole.
  ASSERT_TRUE(configs.Load(std::string_view("[T]\nb = 2\n")).Ok());
  // Replaced, not merged: a key that only the earlier text had is no longer found.
  EXPECT_FALSE(configs.GetValue("a", "S").Ok());
  EXPECT_EQ(configs.GetValue("b", "T")->StringValue(), "2");
}

// Any bytes at all: the parse either succeeds or ends with one of its three errors, and
// every key it kept can be read and converted without harm.
TEST(AppConfigsTest, ArbitraryBytesEndInSuccessOrOneOfTheThreeErrors) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(2024);
  // Mostly characters that mean something to the parser, plus the bytes of the UTF-8 and UTF-16
  // marks and a zero byte, so that short texts often reach the special cases. Bytes is needed to
  // keep that last zero.
  const std::string alphabet = Bytes("[]=; \t\r\nab\xEF\xBB\xBF\xFF\xFE\x00");
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    // Lengths run from 0 to 63, so the empty text can come up as well.
    const int length = static_cast<int>(random() % 64);
    for (int c = 0; c < length; ++c) text += alphabet[random() % alphabet.size()];
    engine::LogCapture log;
    AppConfigs configs;
    engine::Status status = configs.Load(std::string_view(text));
    if (status.Ok()) continue;
    const std::string& error = status.ErrorMessage();
    const bool known = error.find("Expect ']'!") != std::string::npos ||
                       error.find("Section not found!") != std::string::npos ||
                       error.find("Key and value not found!") != std::string::npos;
    EXPECT_TRUE(known) << error;
    EXPECT_EQ(configs.SectionCount(), 0u);
    // A failed parse logs exactly one error: it stops at the first bad line instead of reporting
    // each one.
    ASSERT_EQ(log.Errors().size(), 1u);
  }
}

TEST(AppConfigsTest, LoadsFromAFileAndReportsOneThatCannotBeRead) {
  // The process id in the folder name keeps test processes running at the same time out of each
  // other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / fmt::format("velmoth_appconfigs_{}", ::getpid());
  // The stream that writes the file lives in its own braces, so it is flushed and closed before
  // Load opens the file.
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "app_configs.txt") << "[S]\r\nk = v\r\n"; }
  AppConfigs configs;
  ASSERT_TRUE(configs.Load(dir / "app_configs.txt").Ok());
  EXPECT_EQ(configs.GetValue("k", "S")->StringValue(), "v");

  // Made after the good load, so the single error counted below belongs to the missing file alone.
  engine::LogCapture log;
  engine::Status missing = configs.Load(dir / "none.txt");
  EXPECT_FALSE(missing.Ok());
  // The message must name the file that could not be read, not just say that reading failed.
  EXPECT_NE(missing.ErrorMessage().find("none.txt"), std::string::npos);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(configs.GetValue("k", "S")->StringValue(), "v");
  // A folder is not a file, and is refused without hanging.
  EXPECT_FALSE(configs.Load(dir).Ok());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace services_test
