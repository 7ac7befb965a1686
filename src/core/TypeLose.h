#pragma once

#include <cstdint>
#include <string_view>

namespace Game {

// Why an attempt was lost.
enum class TypeLose : int32_t { FullHolder = 0, TimerUp = 1 };

// The member's name as written above ("FullHolder"); revive analytics use it lower-cased.
constexpr std::string_view ToString(TypeLose type) {
  return type == TypeLose::TimerUp ? "TimerUp" : "FullHolder";
}

}  // namespace Game
