#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Color.h"

namespace Game {

// Number and colour texts shown by the screens.
class TextUtils {
 public:
  // `prefix` then the number with "," between groups of three digits ("1,234,567",
  // "-1,234"); 0 is prefix + "0". Only the low 32 bits of `money` are shown (the game passes
  // 32-bit counts and prices).
  static std::string FormatNumber(int64_t money, std::string_view prefix = "");
  // "#RRGGBB", "0xRRGGBB" or with a fourth AA pair: every "#" and "0x" is dropped, then
  // three hex pairs give red, green, blue and a fourth gives alpha when exactly eight
  // characters remain (else alpha 1). Characters that are not hex digits read as 0.
  static engine::Color HexToColor(std::string_view hex);
};

}  // namespace Game
