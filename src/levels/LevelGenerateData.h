#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace Game {

// One entry of the generation table ("Data/level_generation"). It applies to level numbers
// below `Level` (and at or above the previous entry's). A generated board has at least
// Range[0] and fewer than Range[1] entries; its countdown loses at least Duration[0] and
// fewer than Duration[1] seconds. Elements past the second are ignored.
struct LevelGenerateData {
  int32_t Level = 0;
  float PercentNew = 0.0f;
  float PercentDelta = 0.0f;
  std::vector<int32_t> Range;
  std::vector<int32_t> Duration;

  // Parses the generation table: a JSON array of objects with the keys Level, PercentNew,
  // PercentDelta, Range and Duration. A missing or mistyped key, a Range or Duration with
  // fewer than two elements, or an empty table is an error naming `source` and the entry.
  static engine::Result<std::vector<LevelGenerateData>> ParseTable(std::string_view text,
                                                                   std::string_view source);
};

}  // namespace Game
