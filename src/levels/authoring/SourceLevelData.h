#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "engine/core/Result.h"

namespace Game {

// One level of the authoring export's source list ("Data/levels"): the number of board
// entries (the length of its "Models" array) and its "Time" in seconds (below 0: computed
// from the board; 0: a tutorial level).
struct SourceLevelData {
  int32_t ModelCount = 0;
  int32_t Time = 0;

  // Parses the source list: one JSON object whose keys are level numbers as decimal text,
  // each value an object with "Models" (array) and "Time" (integer). A key that is not a
  // level number or a value without those members is an error naming `source` and key.
  static engine::Result<std::map<int32_t, SourceLevelData>> ParseList(std::string_view text,
                                                                      std::string_view source);
};

}  // namespace Game
