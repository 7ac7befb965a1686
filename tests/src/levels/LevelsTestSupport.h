/*
 * Gives level tests a working level manager without shipped assets. Helpers build catalogue
 * identifiers and level JSON, and the fixture holds them beside a preferences file in a temporary
 * folder. Make() wires whatever catalogue, levels and prefs hold at that moment into a source and
 * a manager, so replacements must come first.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/prefs/Preferences.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelData.h"
#include "src/levels/LevelManager.h"
#include "src/levels/PrefsLevelSource.h"
#include "src/objects/ObjectCatalogue.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace levelstest {

// Identifiers "[g]001" ... for each (group, count), in that order.
inline std::vector<std::string> GroupIds(const std::vector<std::pair<std::string, int>>& groups) {
  std::vector<std::string> ids;
  for (const auto& [group, count] : groups)
    for (int i = 1; i <= count; ++i) ids.push_back(Game::ObjectCatalogue::FormatID(group, i));
  return ids;
}

inline std::string LevelText(int index, std::vector<std::string> board, int duration) {
  Game::LevelData level;
  level.Index = index;
  level.Board = std::move(board);
  level.Duration = duration;
  return level.ToJson();
}

// A level manager over a temporary preferences file, a small hand-made list and a small
// catalogue; tests replace the pieces they care about before calling Make().
class LevelManagerFixture : public ::testing::Test {
 protected:
  LevelManagerFixture() {
    // A fixed seed makes the random picks repeat from run to run.
    engine::Random::Seed(20240611);
    prefs = std::make_unique<engine::Preferences>(folder.Path() / "prefs.sqlite");
    catalogue = Game::ObjectCatalogue::FromIds(GroupIds({{"1", 30}, {"2", 8}, {"3", 8}}));
    levels = Game::AssetLevelList({LevelText(0, {"[1]001"}, 30),
                                   LevelText(1, {"[1]003", "[1]025", "[1]028"}, -1),
                                   LevelText(2, {"[1]001", "[1]002", "[2]001", "[2]002"}, 40)});
  }

  // The fixture keeps ownership; the returned reference is good until the next Make() or the end
  // of the test.
  Game::LevelManager& Make() {
    source = std::make_unique<Game::PrefsLevelSource>(levels, *prefs);
    manager = std::make_unique<Game::LevelManager>(*source, catalogue, *prefs);
    return *manager;
  }

  // Members are destroyed in reverse order: the manager goes before the source it was built on,
  // and prefs before the folder holding its file.
  prefstest::TempFolder folder;
  std::unique_ptr<engine::Preferences> prefs;
  Game::ObjectCatalogue catalogue;
  Game::AssetLevelList levels;
  std::unique_ptr<Game::PrefsLevelSource> source;
  std::unique_ptr<Game::LevelManager> manager;
};

}  // namespace levelstest
