/*
 * Checks how ConfigValue turns raw text into a boolean, a double or a 32 or 64 bit integer. Each
 * test hands a table of raw texts and a small reading function to Check, which compares the result
 * with the expected value or demands an error quoting the text. The table of doubles is shared by
 * two tests, so that the same readings are required under the default locale and under a
 * comma-decimal one.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "src/services/ConfigValue.h"

namespace services_test {
namespace {

using Velmoth::GameOps::ConfigValue;

template <class T>
struct Row {
  const char* raw;
  std::optional<T> expected;  // none: the reading fails
};

// T has to be named by callers that pass a braced list, since it can't be deduced from one; Read
// is deduced from the lambda.
template <class T, class Read>
void Check(const std::vector<Row<T>>& rows, Read read) {
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("raw \"") + row.raw + "\"");
    auto result = read(ConfigValue(row.raw));
    if (row.expected) {
      // A failure here leaves Check but not the test that called it, so the locale test still goes
      // on to restore the locale.
      ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
      // Doubles are compared exactly, without tolerance: "2e-2" must give the same double as the
      // literal 0.02.
      EXPECT_EQ(*result, *row.expected);
    } else {
      EXPECT_FALSE(result.Ok());
      EXPECT_NE(result.ErrorMessage().find(row.raw), std::string::npos) << result.ErrorMessage();
    }
  }
}

// Blanks around the word are ignored, blanks inside it are not, and number or yes/no spellings are
// refused.
TEST(ConfigValueTest, BooleanIsTrueOrFalseInAnyCase) {
  Check<bool>({{"true", true},
               {"TRUE", true},
               {" False ", false},
               {"\tfalse\t", false},
               {"tRuE", true},
               {"1", std::nullopt},
               {"yes", std::nullopt},
               {"", std::nullopt},
               {"true!", std::nullopt},
               {"t rue", std::nullopt}},
              [](const ConfigValue& v) { return v.BooleanValue(); });
}

// A comma is dropped when digits stand on both sides of it before the point, whatever the group
// size: "0,5." reads as 05. and gives 5. A comma that is first, last, next to the point or after
// it fails the reading. So does "1e400", which overflows a double, instead of giving infinity.
const std::vector<Row<double>>& DoubleRows() {
  static const std::vector<Row<double>> rows = {
      {"0.5", 0.5},
      {" 2.25 ", 2.25},
      {"-1.25e2", -125.0},
      {"+3", 3.0},
      {"1,234.5", 1234.5},
      {"1,5", 15.0},  // "," groups digits; it is never a decimal point
      {".5", 0.5},
      {"5.", 5.0},
      {"1E3", 1000.0},
      {"2e-2", 0.02},
      {"", std::nullopt},
      {"0,5.", 5.0},
      {",5", std::nullopt},
      {"5,", std::nullopt},
      {"5,.0", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.5,0", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e400", std::nullopt},
      {"inf", std::nullopt},
      {"-Infinity", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1 000", std::nullopt},
      {"--1", std::nullopt},
  };
  return rows;
}

TEST(ConfigValueTest, DoubleIsReadInUnitedStatesNotation) {
  Check<double>(DoubleRows(), [](const ConfigValue& v) { return v.DoubleValue(); });
}

// The device's language decides nothing: with a comma-decimal locale in force, both for C's
// functions and for the C++ global locale, every reading stays the same.
TEST(ConfigValueTest, DoubleIgnoresACommaDecimalLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8"};
  const char* set = nullptr;
  // The same locale goes by either spelling depending on the system; a refused name returns null
  // and leaves the current locale as it was.
  for (const char* name : names)
    if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
  if (set == nullptr) GTEST_SKIP() << "no de_DE locale; scripts/setup.sh generates it";
  std::locale previous = std::locale::global(std::locale(set));
  // Makes sure the comma is really in force; otherwise the rows would pass without proving
  // anything.
  ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
  Check<double>(DoubleRows(), [](const ConfigValue& v) { return v.DoubleValue(); });
  // Locales belong to the whole process, so both are put back for the tests that run later.
  std::locale::global(previous);
  std::setlocale(LC_ALL, "C");
}

// Both ends of the range are read and one step beyond either fails rather than wrapping. Unlike
// doubles, integers take no grouping commas, and a sign must touch its digits.
TEST(ConfigValueTest, LongIsASignedSixtyFourBitInteger) {
  Check<int64_t>({{"42", 42},
                  {" -7 ", -7},
                  {"+9", 9},
                  {"007", 7},
                  {"9223372036854775807", std::numeric_limits<int64_t>::max()},
                  {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
                  {"9223372036854775808", std::nullopt},
                  {"-9223372036854775809", std::nullopt},
                  {"99999999999999999999999", std::nullopt},
                  {"1.0", std::nullopt},
                  {"1,000", std::nullopt},
                  {"", std::nullopt},
                  {"-", std::nullopt},
                  {"- 5", std::nullopt},
                  {"+-5", std::nullopt},
                  {"12a", std::nullopt}},
                 [](const ConfigValue& v) { return v.LongValue(); });
}

// 2147483648 would fit LongValue but must fail here, not be cut down to 32 bits.
TEST(ConfigValueTest, IntIsASignedThirtyTwoBitInteger) {
  Check<int32_t>({{"2147483647", 2147483647},
                  {"-2147483648", std::numeric_limits<int32_t>::min()},
                  {"2147483648", std::nullopt},
                  {"-2147483649", std::nullopt},
                  {" 300 ", 300}},
                 [](const ConfigValue& v) { return v.IntValue(); });
}

TEST(ConfigValueTest, AFailedReadingKeepsTheRawText) {
  ConfigValue value("not a number");
  EXPECT_FALSE(value.DoubleValue().Ok());
  EXPECT_FALSE(value.LongValue().Ok());
  EXPECT_EQ(value.StringValue(), "not a number");
}

}  // namespace
}  // namespace services_test
