#pragma once

#include <fmt/format.h>

#include <string>

// What the kill-test child writes in one saved round; the test checks the file against it.
namespace killtest {

constexpr int StringKeyCount = 40;

inline std::string StringKey(int k) {
  return fmt::format("S_{}", k);
}
inline std::string MarkerKey(int round) {
  return fmt::format("DEL_{}", round);
}

// Sizes vary from round to round so saves grow, shrink and move rows between pages.
inline std::string StringValue(int round, int k) {
  const size_t size = 20 + static_cast<size_t>((round * 37 + k * 11) % 400);
  std::string text = fmt::format("{}:{}:", round, k);
  text.resize(size, static_cast<char>('a' + (round + k) % 26));
  return text;
}

inline float FloatValue(int round) {
  return static_cast<float>(round) + 0.5f;
}

}  // namespace killtest
