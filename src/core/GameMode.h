#pragma once

#include <cstdint>
#include <span>

#include "engine/core/EnumNames.h"

namespace Game {

// The play mode; the game always plays SevenSlot. With Classic no holder is created.
enum class GameMode : int32_t { Classic = 0, SevenSlot = 1 };

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr engine::EnumName kGameModeNames[] = {{"Classic", 0}, {"SevenSlot", 1}};
constexpr std::span<const engine::EnumName> EnumNames(GameMode) {
  return kGameModeNames;
}

}  // namespace Game
