#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace Game {

// One playable level. Every read from the catalogue gives a fresh record the caller owns.
// Board holds object identifiers, one entry per set of C::GameConfig::CountMatch objects;
// its order is the order in which the sets are placed. Duration above 0 is the countdown
// in seconds, 0 means no countdown, below 0 marks the tutorial level.
class LevelData {
 public:
  int32_t Index = 0;
  std::vector<std::string> Board;
  int32_t Duration = 60;

  bool IsTutorial() const { return Duration < 0; }

  // The level text: one JSON object with the keys Index, Board and Duration in that order.
  std::string ToJson() const;

  // Parses a level text. Absent keys keep their defaults; text that is not JSON, a value
  // that is not a JSON object, or a key of the wrong type is an error naming `source`
  // (a file or preferences key) and the key.
  static engine::Result<LevelData> FromJson(std::string_view text, std::string_view source);

  bool operator==(const LevelData&) const = default;
};

}  // namespace Game
