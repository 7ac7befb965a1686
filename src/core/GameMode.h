#pragma once

#include <cstdint>

namespace Game {

// The play mode; the game always plays SevenSlot. With Classic no holder is created.
enum class GameMode : int32_t { Classic = 0, SevenSlot = 1 };

}  // namespace Game
