#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/EnumNames.h"

namespace Game {

// Why an attempt was lost.
enum class TypeLose : int32_t { FullHolder = 0, TimerUp = 1 };

// The member's name as written above ("FullHolder"); revive analytics use it lower-cased.
constexpr std::string_view ToString(TypeLose type) {
  return type == TypeLose::TimerUp ? "TimerUp" : "FullHolder";
}

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr engine::EnumName kTypeLoseNames[] = {{"FullHolder", 0}, {"TimerUp", 1}};
constexpr std::span<const engine::EnumName> EnumNames(TypeLose) {
  return kTypeLoseNames;
}

}  // namespace Game
