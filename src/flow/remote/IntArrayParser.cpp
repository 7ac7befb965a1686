/*
 * Reads a separated list of integers in one pass, cutting a piece at each separator, trimming it
 * and converting it strictly. The first bad piece ends the pass, and the values read before it are
 * dropped.
 */
#include "src/flow/remote/IntArrayParser.h"

#include <charconv>
#include <string>

#include <fmt/format.h>

namespace Game {

namespace {

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Without this exit an all-blank piece would make substr throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

engine::Result<int32_t> ParsePiece(std::string_view piece) {
  std::string_view digits = TrimBlanks(piece);
  // from_chars takes a "-" but not a "+"; a "+" followed by another sign stays an error.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  int32_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [last, error] = std::from_chars(digits.data(), end, value);
  // The end check rejects trailing text: for "12x" from_chars reads 12 without error but stops at
  // "x".
  if (digits.empty() || error != std::errc() || last != end)
    return engine::Result<int32_t>::Fail(
        fmt::format("ParseStringToIntArray: \"{}\" is not a 32-bit integer", piece));
  return value;
}

}  // namespace

engine::Result<std::vector<int32_t>> IntArrayParser::ParseStringToIntArray(
    std::string_view stringToParse, char charSplit) {
  std::vector<int32_t> values;
  size_t start = 0;
  while (true) {
    const size_t split = stringToParse.find(charSplit, start);
    const std::string_view piece = stringToParse.substr(
        start, split == std::string_view::npos ? std::string_view::npos : split - start);
    auto value = ParsePiece(piece);
    if (!value) return engine::Result<std::vector<int32_t>>::Fail(value.ErrorMessage());
    values.push_back(*value);
    // Tested after the push so the last piece counts. "7," leaves start at 2, the text's size,
    // where substr still gives an empty piece, which fails.
    if (split == std::string_view::npos) return values;
    start = split + 1;
  }
}

}  // namespace Game
