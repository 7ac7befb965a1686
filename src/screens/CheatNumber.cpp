/*
 * Turns typed text into a 32-bit integer or one of three messages, checking characters first, then
 * length, then range.
 */
#include "src/screens/CheatNumber.h"

#include <charconv>
#include <cstdint>

namespace Game {

engine::Result<int> CheatNumber::Parse(std::string_view text) {
  // Strips one sign only, so "--5" leaves "-5" and fails the digit check.
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty()) return engine::Result<int>::Fail(NotANumber);
  for (char c : digits)
    if (c < '0' || c > '9') return engine::Result<int>::Fail(NotANumber);
  if (text.size() > MaxLength) return engine::Result<int>::Fail(TooLong);
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "2147483648" has ten characters and passes the length check, but is one above the largest
  // value.
  if (error == std::errc::result_out_of_range) return engine::Result<int>::Fail(OutOfRange);
  if (error != std::errc() || end != text.data() + text.size())
    return engine::Result<int>::Fail(NotANumber);
  return value;
}

}  // namespace Game
