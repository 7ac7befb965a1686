/*
 * Tests the bracket depth count for JSON text, which does not need the text to be valid.
 */
#include "engine/core/JsonLimits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonLimitsTest, NestingDepthCountsBracketsOutsideStrings) {
  struct Row {
    const char* name;
    std::string text;
    size_t depth;
  };
  // The mixed row opens {, [, { and [ before closing any, hence 4. In the escaped backslash row
  // the second quote really closes the string, so the three brackets count.
  const Row rows[] = {
      {"empty", "", 0},
      {"scalar", "12", 0},
      {"flat object", R"({"a": 1, "b": 2})", 1},
      {"mixed", R"({"a": [1, {"b": [2]}]})", 4},
      {"brackets inside strings", R"({"a": "[[[{{{"})", 1},
      {"escaped quote keeps the string open", R"(["\"[[[", 1])", 1},
      {"escaped backslash ends the escape", R"(["\\", [[1]]])", 3},
      {"closing without opening", "]]]", 0},
      {"deep", std::string(5000, '[') + std::string(5000, ']'), 5000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(engine::JsonNestingDepth(row.text), row.depth);
  }
}

}  // namespace
