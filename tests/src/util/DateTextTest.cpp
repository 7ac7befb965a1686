/*
 * Checks that moments in time and their fixed 19-character text form convert into each other
 * without loss. Moments go out through Format and come back through Parse, whose result is tested
 * for success before its value is read. The refusal cases feed Parse near misses and expect an
 * error that quotes the accepted pattern. The last test changes the process-wide locale and has to
 * put it back before any check can end it early.
 */
#include "src/util/DateText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <locale>
#include <string>
#include <vector>

namespace {

using Game::DateText;
using namespace std::chrono;

TEST(DateTextTest, WritesAndReadsTheFixedForm) {
  struct Row {
    const char* name;
    engine::TimePoint moment;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"no time saved", sys_days(year(1900) / January / 1), "01/01/1900 00:00:00"},
      {"epoch", sys_days(year(1970) / January / 1), "01/01/1970 00:00:00"},
      {"leap day, last second",
       sys_days(year(2024) / February / 29) + hours(23) + minutes(59) + seconds(59),
       "02/29/2024 23:59:59"},
      {"afternoon", sys_days(year(2031) / December / 7) + hours(14) + minutes(5) + seconds(9),
       "12/07/2031 14:05:09"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DateText::Format(row.moment), row.text);
    auto read = DateText::Parse(row.text);
    ASSERT_TRUE(read) << read.ErrorMessage();
    EXPECT_EQ(*read, row.moment);
  }
}

TEST(DateTextTest, FractionsFallToTheEarlierSecond) {
  const auto base = sys_days(year(2025) / July / 9) + hours(10) + seconds(30);
  // The fraction is cut, not rounded: 30.999 seconds still gives 30.
  EXPECT_EQ(DateText::Format(base + milliseconds(999)), "07/09/2025 10:00:30");
  // Before 1970 the clock counts down from the epoch; the second still rounds earlier.
  const auto old = sys_days(year(1969) / December / 31) + hours(23) + minutes(59) + seconds(59);
  // This moment is -0.5 s from the epoch. Cutting towards zero would give 01/01/1970 00:00:00;
  // rounding down gives -1 s, which is 23:59:59.
  EXPECT_EQ(DateText::Format(old + milliseconds(500)), "12/31/1969 23:59:59");
}

TEST(DateTextTest, RefusesTextOutsideTheForm) {
  struct Row {
    const char* name;
    std::string text;
  };
  // The year 9999 and 1600 rows are well formed and fail on range alone: 64-bit nanoseconds around
  // 1970 reach only from about 1677 to 2262. The NUL row passes its length, 19, because a plain
  // literal would end at the NUL and be refused merely for being short.
  const std::vector<Row> rows = {
      {"empty", ""},
      {"no leading zero", "1/01/1900 00:00:00"},
      {"other separators", "01-01-1900 00:00:00"},
      {"ISO form", "1900-01-01T00:00:00"},
      {"day first", "31/12/2024 00:00:00"},
      {"month 13", "13/01/2024 00:00:00"},
      {"month 0", "00/10/2024 00:00:00"},
      {"30 February", "02/30/2024 00:00:00"},
      {"29 February of a common year", "02/29/2023 00:00:00"},
      {"hour 24", "01/01/2024 24:00:00"},
      {"minute 60", "01/01/2024 10:60:00"},
      {"leap second", "01/01/2024 10:00:60"},
      {"trailing space", "01/01/2024 10:00:00 "},
      {"leading space", " 1/01/2024 10:00:00"},
      {"sign in a field", "+1/01/2024 10:00:00"},
      {"12-hour clock", "01/01/2024 10:00 PM"},
      {"beyond the clock", "01/01/9999 00:00:00"},
      {"before the clock", "01/01/1600 00:00:00"},
      {"NUL inside", std::string("01/01/2024 10:00:0\0", 19)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto read = DateText::Parse(row.text);
    ASSERT_FALSE(read);
    EXPECT_NE(read.ErrorMessage().find("MM/dd/yyyy HH:mm:ss"), std::string::npos)
        << read.ErrorMessage();
  }
}

// The device's regional settings must not change the saved form.
TEST(DateTextTest, SameFormUnderAnotherLocale) {
  const char* chosen = nullptr;
  // Locale names differ between systems, so the first one installed is taken. A failed setlocale
  // changes nothing, which leaves the skip below with nothing to restore.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "C.UTF-8", "C.utf8"})
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  if (!chosen) GTEST_SKIP() << "no locale other than C is installed";
  std::locale previous = std::locale::global(std::locale(chosen));
  const auto moment = sys_days(year(2024) / March / 5) + hours(7) + minutes(8) + seconds(9);
  // Both results are taken while the locale is active and checked after it is restored, since a
  // failing ASSERT returns at once and would leave the locale set for later tests.
  const std::string text = DateText::Format(moment);
  auto read = DateText::Parse("03/05/2024 07:08:09");
  std::locale::global(previous);
  // Restoring a C++ locale resets the C library's locale only if it has a name, so the C side is
  // set explicitly.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, "03/05/2024 07:08:09") << "under " << chosen;
  ASSERT_TRUE(read) << read.ErrorMessage();
  EXPECT_EQ(*read, moment);
}

}  // namespace
