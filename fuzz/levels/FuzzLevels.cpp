// Level texts and tables as files bring them. The first byte picks the reader: a level
// text, the generation table (whose entries then drive the carry-over count as level
// generation does), the level mix of the export or its source level list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"
#include "src/levels/LevelData.h"
#include "src/levels/LevelGenerateData.h"
#include "src/levels/LevelManager.h"
#include "src/levels/authoring/LevelConfigData.h"
#include "src/levels/authoring/SourceLevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::Log::SetEnabled(false), true);
  (void)quiet;
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      auto level = Game::LevelData::FromJson(text, "Fuzz/level");
      if (level) (void)Game::LevelData::FromJson(level->ToJson(), "Fuzz/level again");
      break;
    }
    case 1: {
      auto table = Game::LevelGenerateData::ParseTable(text, "Fuzz/level_generation");
      if (!table) break;
      for (const auto& entry : *table)
        for (int level = 1; level <= 4; ++level)
          for (int boardSize : entry.Range)
            (void)Game::LevelManager::CarryOverCount(boardSize, level, entry.PercentNew,
                                                      entry.PercentDelta);
      break;
    }
    case 2: {
      auto mix = Game::LevelConfigData::ParseList(text, "Fuzz/level_configs");
      if (!mix) break;
      for (const auto& entry : *mix)
        (void)Game::LevelManager::CarryOverCount(20, entry.Level, entry.PercentNew,
                                                  entry.PercentDelta);
      break;
    }
    default:
      (void)Game::SourceLevelData::ParseList(text, "Fuzz/levels");
      break;
  }
  return 0;
}
