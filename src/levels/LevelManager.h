#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "src/levels/LevelData.h"
#include "src/levels/LevelGenerateData.h"

namespace engine {
class Preferences;
}

namespace Game {

class ILevelSource;
class ObjectCatalogue;

// The level catalogue: which level is played as level number n. Numbers below N (the
// hand-made list's length) are hand-made texts; every later level is generated one level
// ahead and kept in the preferences store under KEY_LEVEL_GENERATION, so the next level is
// fixed before the player sees it and survives a restart.
//
// Life cycle: the game flow creates the single instance at start-up with its level source,
// object catalogue and preferences store (all must outlive it); the init state calls
// LoadGeneration once; the instance lives for the whole run. Main thread only. Picks and
// ranges use the process-wide engine::Random.
class LevelManager {
 public:
  static constexpr std::string_view KEY_LEVEL_GENERATION = "KEY_LEVEL_GENERATION";
  // The saved generated level when none was saved yet.
  static constexpr std::string_view DefaultLevelGeneration = R"({"Index":-1})";
  // Resource path of the generation table.
  static constexpr std::string_view LevelGenerationPath = "Data/level_generation";

  LevelManager(ILevelSource& levels, const ObjectCatalogue& catalogue, engine::Preferences& prefs);
  ~LevelManager();
  LevelManager(const LevelManager&) = delete;
  LevelManager& operator=(const LevelManager&) = delete;

  // The live instance, or null when none exists.
  static LevelManager* Instance();

  // The saved generated level, parsed into a new record; Index -1, an empty Board and
  // Duration 60 when none is saved. A saved text that does not parse is logged and reads
  // as that placeholder, so LoadGeneration builds a fresh one.
  LevelData CurrentLevelGenerate() const;
  // Writes the record's level text under KEY_LEVEL_GENERATION and saves at once.
  void SetCurrentLevelGenerate(const LevelData& level);

  // Level number `level`: the hand-made text at that position when level < N, else the
  // saved generated level whatever its Index. A hand-made text that does not parse is an
  // error naming it. Board entries the (non-empty) catalogue lacks are logged, naming the
  // text and identifier, and left out.
  engine::Result<LevelData> GetLevel(int level) const;

  // CurrentLevel + 1 (saved), then GenerateNextLevel with the new number. The largest int
  // stays as it is instead of overflowing.
  void NextLevel();

  // Reads the generation table from its text (`source` names it in errors) and, when no
  // generated level is saved yet, generates one for the current level. A table that does
  // not parse is logged, keeps the table loaded before (empty at first) and is returned.
  engine::Status LoadGeneration(std::string_view tableText,
                                std::string_view source = LevelGenerationPath);
  // LoadGeneration with the text asset at LevelGenerationPath; a file that cannot be read
  // is logged and handled as a table that does not parse.
  engine::Status LoadGeneration();

  // Builds level `newIndex` and saves it as the generated level; nothing while newIndex
  // is below N. Level N is built from the last hand-made level, later ones from the saved
  // generated level. A generated level is never a tutorial: its Duration is at least 0.
  void GenerateNextLevel(int newIndex);

  // How many of `size` board entries level `level` takes over from the level before it,
  // for a base share of new entries `percentNew` rising by `percentDelta` within each run
  // of four levels. Single precision, in the order (100 - (p + d * k)) * size / 100, then
  // rounded down.
  static int CarryOverCount(int size, int level, float percentNew, float percentDelta);

  const std::vector<LevelGenerateData>& LevelGenerations() const { return _levelGenerations; }
  const ObjectCatalogue& Catalogue() const { return _catalogue; }

 private:
  const LevelGenerateData& EntryFor(int level) const;

  ILevelSource& _levels;
  const ObjectCatalogue& _catalogue;
  engine::Preferences& _prefs;
  std::vector<LevelGenerateData> _levelGenerations;
};

}  // namespace Game
