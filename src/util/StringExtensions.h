#pragma once

#include <string>
#include <string_view>

namespace Game {

// Small text helpers.
class StringExtensions {
 public:
  // The first character in upper case and the rest in lower case ("hELLO" gives "Hello").
  // ASCII letters only change; other bytes (UTF-8 sequences) stay as they are. An empty
  // input gives an empty text.
  static std::string FirstCharToUpper(std::string_view input);
};

}  // namespace Game
