#pragma once

#include <cstdint>
#include <span>

#include "engine/core/EnumNames.h"

namespace Game {

// Kind of shop entry. No member has the value 2; stored tables rely on these numbers.
enum class BunbleType : int32_t { Normal = 0, Bundle = 1, Offer = 3 };

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr engine::EnumName kBunbleTypeNames[] = {{"Normal", 0}, {"Bundle", 1}, {"Offer", 3}};
constexpr std::span<const engine::EnumName> EnumNames(BunbleType) {
  return kBunbleTypeNames;
}

}  // namespace Game
