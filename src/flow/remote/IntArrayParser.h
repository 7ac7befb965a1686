#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace Game {

// Lists of integers written as text in the game's settings ("1,2,3").
class IntArrayParser {
 public:
  // Splits `stringToParse` at every `charSplit`, keeping empty pieces, and reads each piece
  // as a decimal 32-bit integer: digits with an optional leading "+" or "-", blanks (space,
  // tab) around it allowed. The integers in order, or an error naming the first piece that
  // is not one (an empty piece, as in "1,,2" or "", is not; nor is a value beyond 32 bits).
  static engine::Result<std::vector<int32_t>> ParseStringToIntArray(std::string_view stringToParse,
                                                                    char charSplit);
};

}  // namespace Game
