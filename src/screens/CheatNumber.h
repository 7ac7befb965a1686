#pragma once

#include <string_view>

#include "engine/core/Result.h"

namespace Game {

// What the cheat screen takes from a field: a 32-bit integer written as decimal digits with
// an optional leading '-', at most MaxLength characters. Anything else is refused with a
// message the screen shows as typed here; nothing is cut, trimmed or guessed.
class CheatNumber {
 public:
  // "-2147483648" is the longest text a 32-bit integer needs.
  static constexpr size_t MaxLength = 11;
  static constexpr const char* NotANumber = "Whole numbers only";
  static constexpr const char* TooLong = "Too many digits";
  static constexpr const char* OutOfRange = "Too large a number";

  [[nodiscard]] static engine::Result<int> Parse(std::string_view text);
};

}  // namespace Game
