#pragma once

#include <cstdint>
#include <string_view>

namespace Game {

// The player's resources. Hint, Time and Undo are the boosters.
enum class ResourceID : int32_t { None = -1, Coin = 0, Hint = 1, Time = 2, Undo = 3 };

// The member's name as written above ("Hint"); "None" for values outside the enumeration.
constexpr std::string_view ToString(ResourceID id) {
  switch (id) {
    case ResourceID::Coin:
      return "Coin";
    case ResourceID::Hint:
      return "Hint";
    case ResourceID::Time:
      return "Time";
    case ResourceID::Undo:
      return "Undo";
    case ResourceID::None:
      break;
  }
  return "None";
}

}  // namespace Game
