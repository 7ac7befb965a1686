#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "src/levels/authoring/GroupData.h"

namespace Game {

// One entry of the level-mix table the authoring export reads ("Data/level_configs"):
// the group mix of the boards up to level `Level`, and the share of entries that must be
// new (PercentNew, plus PercentDelta per level within a run of four levels).
struct LevelConfigData {
  int32_t Level = 0;
  std::vector<GroupData> Groups;
  float PercentNew = 0.0f;
  float PercentDelta = 0.0f;

  // Parses the level-mix file: a JSON array of objects with the keys Level, Groups (array
  // of {Group, Percent}), PercentNew and PercentDelta. Any missing or mistyped key, or an
  // empty table, is an error naming `source`, the entry and the key.
  static engine::Result<std::vector<LevelConfigData>> ParseList(std::string_view text,
                                                                std::string_view source);
};

}  // namespace Game
