/*
 * Turns the raw text of a setting into a boolean, a decimal or an integer, accepting it only when
 * the whole text fits the form. Each conversion works on a trimmed view, while its error quotes
 * the stored text untrimmed. Both integer readers share one template that differs only in range,
 * and the decimal reader first rebuilds its text in a stricter form for the standard converter.
 */
#include "src/services/ConfigValue.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Velmoth::GameOps {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Folds only the ASCII letters A to Z, which keeps the locale out of the comparison; other
// characters must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Error texts quote the value, cut short so a long line cannot flood the log.
std::string Quoted(std::string_view raw) {
  constexpr size_t kShown = 40;
  if (raw.size() <= kShown) return fmt::format("\"{}\"", raw);
  return fmt::format("\"{}...\"", raw.substr(0, kShown));
}

// Strips one optional sign, then requires digits to the end, so "1,000" fails here although
// DoubleValue reads it as 1000. `form` only words the error.
template <class Int>
engine::Result<Int> ParseInteger(std::string_view raw, std::string_view form) {
  std::string_view text = Trimmed(raw);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  auto fail = [&] {
    return engine::Result<Int>::Fail(fmt::format("{} is not {}", Quoted(raw), form));
  };
  if (text.empty()) return fail();
  for (char c : text)
    if (!IsDigit(c)) return fail();
  // The magnitude is read unsigned so that the most negative value parses too.
  uint64_t magnitude = 0;
  // A long run of digits passes the check above and can still exceed 64 bits; `ec` reports that.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return fail();
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<Int>::max());
  if (negative) {
    if (magnitude > kMax + 1) return fail();
    // For int32_t, kMax is 2147483647, so "-2147483648" has the magnitude kMax + 1. That does not
    // fit Int as a positive number, so it cannot be negated like the others and the minimum is
    // returned directly.
    if (magnitude == kMax + 1) return std::numeric_limits<Int>::min();
    return static_cast<Int>(-static_cast<Int>(magnitude));
  }
  if (magnitude > kMax) return fail();
  return static_cast<Int>(magnitude);
}

}  // namespace

engine::Result<bool> ConfigValue::BooleanValue() const {
  std::string_view text = Trimmed(_stringValue);
  if (EqualsIgnoringCase(text, "true")) return true;
  if (EqualsIgnoringCase(text, "false")) return false;
  return engine::Result<bool>::Fail(
      fmt::format("{} is not a boolean (True or False)", Quoted(_stringValue)));
}

engine::Result<double> ConfigValue::DoubleValue() const {
  auto fail = [&] {
    return engine::Result<double>::Fail(
        fmt::format("{} is not a decimal number", Quoted(_stringValue)));
  };
  std::string_view text = Trimmed(_stringValue);
  // Built up as the plain form std::from_chars reads: no sign of its own for "+", no group
  // separators. Only digits, one ".", an exponent and signs get through, so "inf", "nan"
  // and hexadecimal never reach the converter.
  std::string plain;
  plain.reserve(text.size());
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  bool wholeDigits = false, fractionDigits = false;
  for (; i < text.size() && (IsDigit(text[i]) || text[i] == ','); ++i) {
    // A separator stands between digits of the whole part: not first, not before ".".
    if (text[i] == ',') {
      // Group lengths are not checked: "1,234" gives 1234 and "1,2,3" gives 123, but "1,,2" fails
      // because a comma follows the first comma.
      if (!wholeDigits || i + 1 >= text.size() || !IsDigit(text[i + 1])) return fail();
      continue;
    }
    wholeDigits = true;
    plain += text[i];
  }
  if (i < text.size() && text[i] == '.') {
    plain += '.';
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      fractionDigits = true;
      plain += text[i];
    }
  }
  // Digits on one side of the point are enough, so "5." and ".5" pass, while "." or a lone sign
  // stops here.
  if (!wholeDigits && !fractionDigits) return fail();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    bool exponentDigits = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponentDigits = true;
      plain += text[i];
    }
    if (!exponentDigits) return fail();
  }
  // Anything left over fails the whole text: "1.2.3" stops at its second point, and "1.5,0" at the
  // comma after the fraction.
  if (i != text.size()) return fail();
  double value = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // An exponent out of range, as in "1e999", has passed the syntax checks and is caught here
  // through `ec`.
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
    return fail();
  return value;
}

engine::Result<int64_t> ConfigValue::LongValue() const {
  return ParseInteger<int64_t>(_stringValue, "a 64-bit integer");
}

engine::Result<int32_t> ConfigValue::IntValue() const {
  return ParseInteger<int32_t>(_stringValue, "a 32-bit integer");
}

}  // namespace Velmoth::GameOps
