#pragma once

#include <cstdint>
#include <span>

#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"

namespace engine {

// Where content sits inside a rectangle (texts, layout groups), nine ways.
enum class TextAnchor : int32_t {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

// The anchor as fractions: x 0 left .. 1 right, y 0 bottom .. 1 top.
inline Vector2 AnchorFraction(TextAnchor a) {
  int i = static_cast<int>(a);
  if (i < 0 || i > 8) i = 0;
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kTextAnchorNames[] = {
    {"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
    {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
    {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
constexpr std::span<const EnumName> EnumNames(TextAnchor) {
  return kTextAnchorNames;
}

}  // namespace engine
