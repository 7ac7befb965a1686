#pragma once

#include <cstdint>

namespace Game {

// Kind of shop entry. No member has the value 2; stored tables rely on these numbers.
enum class BunbleType : int32_t { Normal = 0, Bundle = 1, Offer = 3 };

}  // namespace Game
