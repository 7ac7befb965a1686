#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/EnumNames.h"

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

// The member's name in capitals ("HINT"), the form saved keys per resource end with;
// "NONE" for values outside the enumeration.
constexpr std::string_view ToUpperName(ResourceID id) {
  switch (id) {
    case ResourceID::Coin:
      return "COIN";
    case ResourceID::Hint:
      return "HINT";
    case ResourceID::Time:
      return "TIME";
    case ResourceID::Undo:
      return "UNDO";
    case ResourceID::None:
      break;
  }
  return "NONE";
}

// A saved key per resource: `prefix` followed by the name in capitals
// (ResourceKey("COUNT_BOOSTER_", ResourceID::Hint) is "COUNT_BOOSTER_HINT").
inline std::string ResourceKey(std::string_view prefix, ResourceID id) {
  std::string key(prefix);
  key += ToUpperName(id);
  return key;
}

// The member whose name (as ToString writes it) is `name`; None for any other text.
constexpr ResourceID ResourceIDFromName(std::string_view name) {
  for (ResourceID id : {ResourceID::Coin, ResourceID::Hint, ResourceID::Time, ResourceID::Undo})
    if (ToString(id) == name) return id;
  return ResourceID::None;
}

// The member names templates may write for a resource field (engine/core/EnumNames.h).
inline constexpr engine::EnumName kResourceIDNames[] = {
    {"None", -1}, {"Coin", 0}, {"Hint", 1}, {"Time", 2}, {"Undo", 3}};
constexpr std::span<const engine::EnumName> EnumNames(ResourceID) {
  return kResourceIDNames;
}

}  // namespace Game
