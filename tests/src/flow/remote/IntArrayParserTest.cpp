/*
 * Pins down which texts the parser accepts as a list of 32-bit integers and how it refuses the
 * others. Both tests walk a table: the first compares the values in order, the second checks that
 * the error names the offending piece.
 */
#include "src/flow/remote/IntArrayParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Game::IntArrayParser;

// The extreme values here are the last that fit; the failing table goes one step beyond them on
// either side.
TEST(IntArrayParserTest, ReadsEveryPieceInOrder) {
  struct Row {
    const char* name;
    const char* text;
    char split;
    std::vector<int32_t> values;
  };
  const Row rows[] = {
      {"no separator: one integer", "5", ',', {5}},
      {"three pieces", "1,2,3", ',', {1, 2, 3}},
      {"another separator", "7;-8;9", ';', {7, -8, 9}},
      {"blanks around a piece", " 3,\t4 ", ',', {3, 4}},
      {"signs", "+6,-0,-2147483648,2147483647", ',', {6, 0, INT32_MIN, INT32_MAX}},
      {"leading zeros stay decimal", "010,0008", ',', {10, 8}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto parsed = IntArrayParser::ParseStringToIntArray(row.text, row.split);
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorMessage();
    EXPECT_EQ(*parsed, row.values);
  }
}

TEST(IntArrayParserTest, FailsOnThePieceThatIsNoInteger) {
  struct Row {
    const char* name;
    const char* text;
    // The quotes belong to the expected text, which makes an empty or blank piece visible. Empty
    // text counts as one empty piece and fails; it is not an empty list.
    const char* named;  // the piece the error names
  };
  const Row rows[] = {
      {"two separators in a row", "1,,2", "\"\""},
      {"empty text", "", "\"\""},
      {"trailing separator", "1,2,", "\"\""},
      {"leading separator", ",1", "\"\""},
      {"only blanks", "1,  ", "\"  \""},
      {"above 32 bits", "1,2147483648", "\"2147483648\""},
      {"below 32 bits", "-2147483649", "\"-2147483649\""},
      {"far beyond 64 bits", "99999999999999999999999", "\"99999999999999999999999\""},
      {"letters after digits", "1,2x", "\"2x\""},
      {"a fraction", "1.5", "\"1.5\""},
      {"blank inside the number", "1 2", "\"1 2\""},
      {"a sign alone", "+", "\"+\""},
      {"two signs", "+-4", "\"+-4\""},
      {"hexadecimal", "0x10", "\"0x10\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto parsed = IntArrayParser::ParseStringToIntArray(row.text, ',');
    ASSERT_FALSE(parsed.Ok());
    // Only the quoted piece is looked for, so the wording around it is free to change.
    EXPECT_NE(parsed.ErrorMessage().find(row.named), std::string::npos) << parsed.ErrorMessage();
  }
}

}  // namespace
