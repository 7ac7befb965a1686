/*
 * Turns numbers into grouped digits and hex text into colours, without using the locale.
 */
#include "src/util/TextUtils.h"

#include <string>

namespace Game {

std::string TextUtils::FormatNumber(int64_t money, std::string_view prefix) {
  // Keeps the low 32 bits as a signed value: 5,000,000,000 becomes 705,032,704.
  const auto low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(money)));
  std::string out(prefix);
  if (low == 0) return out + "0";
  // The magnitude in unsigned arithmetic, so the most negative value has one too.
  uint32_t magnitude = low < 0 ? 0u - static_cast<uint32_t>(low) : static_cast<uint32_t>(low);
  std::string digits = std::to_string(magnitude);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma precedes a digit when the digits left are a multiple of three: "1234567" gets them
    // at i = 1 and 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  // The sign follows the prefix: "$" with -1234 gives "$-1,234".
  if (low < 0) out += '-';
  return out + grouped;
}

engine::Color TextUtils::HexToColor(std::string_view hex) {
  std::string s(hex);
  for (size_t at; (at = s.find("0x")) != std::string::npos;) s.erase(at, 2);
  std::erase(s, '#');
  auto pair = [&](size_t i) -> float {
    auto nibble = [&](size_t k) -> int {
      if (k >= s.size()) return 0;
      char c = s[k];
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return 0;
    };
    // "FF" is 15 × 16 + 15 = 255, hence 1.0; positions past the end count as 0.
    return static_cast<float>(nibble(i) * 16 + nibble(i + 1)) / 255.0f;
  };
  return {pair(0), pair(2), pair(4), s.size() == 8 ? pair(6) : 1.0f};
}

}  // namespace Game
