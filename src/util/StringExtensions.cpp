/*
 * Changes letter case byte by byte.
 */
#include "src/util/StringExtensions.h"

#include <cctype>

namespace Game {

std::string StringExtensions::FirstCharToUpper(std::string_view input) {
  std::string out(input);
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    // The index still counts these bytes, so a letter after a leading "é" is lowered.
    if (c >= 0x80) continue;
    out[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return out;
}

}  // namespace Game
