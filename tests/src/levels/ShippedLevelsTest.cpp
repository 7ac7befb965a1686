/*
 * Holds the shipped assets to the rules the game relies on: known identifiers, one tutorial,
 * enough time per object and rising difficulty. The fixture swaps its small catalogue and level
 * list for the ones under assets, and tests that need a manager then call Make() over them.
 * Hand-made levels are read as raw text, while levels past the list are generated through the
 * manager and compared with the generation table.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "src/core/C.h"
#include "src/levels/LevelData.h"
#include "src/levels/LevelGenerateData.h"
#include "tests/src/levels/LevelsTestSupport.h"

namespace {

using Game::LevelData;

const std::filesystem::path kAssets = std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets";

// An unreadable file records a failure and yields an empty string. ASSERT cannot be used here
// because it returns no value.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << file << " cannot be read";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A level is fair when it can be cleared with two seconds per object or more.
constexpr int kSecondsPerObject = 2;

// The shipped levels, catalogue and tables, checked against each other.
class ShippedLevelsTest : public levelstest::LevelManagerFixture {
 protected:
  // Runs after the base constructor, so these assignments replace its small data. If a load fails,
  // the failure is recorded and the base data stays in place.
  ShippedLevelsTest() {
    auto ids = Game::ObjectCatalogue::ParseIds(ReadText(kAssets / "Objects/catalogue.json"),
                                               "Objects/catalogue.json");
    EXPECT_TRUE(ids.Ok()) << ids.ErrorMessage();
    if (ids) catalogue = std::move(ids).Value();
    auto shipped = Game::AssetLevelList::LoadFolder(kAssets / "Levels");
    EXPECT_TRUE(shipped.Ok()) << shipped.ErrorMessage();
    if (shipped) levels = std::move(shipped).Value();
  }

  void ExpectKnownIds(const LevelData& level) const {
    for (const auto& id : level.Board)
      EXPECT_TRUE(catalogue.Contains(id)) << "level " << level.Index << ": unknown " << id;
  }
};

TEST_F(ShippedLevelsTest, HandMadeLevelsAreCompleteAndUseOnlyCatalogueIdentifiers) {
  ASSERT_EQ(levels.Count(), 81) << "positions 0 to 80";
  for (int n = 0; n < levels.Count(); ++n) {
    SCOPED_TRACE(levels.Name(n));
    // The text as shipped: the catalogue's filter in GetLevel must have nothing to do.
    auto level = LevelData::FromJson(levels.Text(n), levels.Name(n));
    ASSERT_TRUE(level.Ok()) << level.ErrorMessage();
    EXPECT_EQ(level->Index, n);
    ASSERT_FALSE(level->Board.empty());
    ExpectKnownIds(*level);
    // The tutorial is left out of the countdown check below.
    if (n == 1) {
      EXPECT_TRUE(level->IsTutorial());
      continue;
    }
    EXPECT_FALSE(level->IsTutorial()) << "only level 1 is the tutorial";
    const int objects = static_cast<int>(level->Board.size()) * Game::C::GameConfig::CountMatch;
    EXPECT_GE(level->Duration, kSecondsPerObject * objects);
  }
}

TEST_F(ShippedLevelsTest, TutorialDataCoversTheTutorialLevel) {
  // With exceptions turned off, malformed text gives a discarded value, which the is_object()
  // check then rejects.
  const auto json =
      nlohmann::json::parse(ReadText(kAssets / "Data/tutorial_data.json"), nullptr, false);
  ASSERT_TRUE(json.is_object());
  ASSERT_TRUE(json["Positions"].is_array());
  for (const auto& p : json["Positions"])
    EXPECT_TRUE(p["x"].is_number() && p["y"].is_number() && p["z"].is_number()) << p.dump();
  auto level = Make().GetLevel(1);
  ASSERT_TRUE(level.Ok());
  const size_t objects = level->Board.size() * Game::C::GameConfig::CountMatch;
  // Each object on the tutorial board needs a position of its own; spare positions are allowed.
  EXPECT_GE(json["Positions"].size(), objects);
  std::set<int> steps;
  for (const auto& s : json["Steps"]) {
    ASSERT_TRUE(s.is_number_integer());
    // Steps are zero-based object indices. A negative step would turn into a huge size_t and fail
    // here too.
    EXPECT_LT(s.get<size_t>(), objects);
    EXPECT_TRUE(steps.insert(s.get<int>()).second) << "steps are distinct";
  }
  EXPECT_FALSE(steps.empty());
}

TEST_F(ShippedLevelsTest, GeneratedLevelsAreFairAndGrowHarder) {
  auto table = Game::LevelGenerateData::ParseTable(ReadText(kAssets / "Data/level_generation.json"),
                                                   "Data/level_generation.json");
  ASSERT_TRUE(table.Ok()) << table.ErrorMessage();
  for (const auto& entry : *table) {
    SCOPED_TRACE(entry.Level);
    // The shortest board losing the most seconds still keeps two seconds per object.
    EXPECT_GE(entry.Range[0] * 9 - (entry.Duration[1] - 1), kSecondsPerObject * 3 * entry.Range[0]);
    EXPECT_LT(entry.Range[1], catalogue.GetTotalObject3D());
  }

  // Starts on level 80, so the first NextLevel() below moves to 81, the first generated level.
  prefs->SetInt("CURRENT_LEVEL", levels.Count() - 1);
  auto& manager = Make();
  ASSERT_TRUE(manager.LoadGeneration(ReadText(kAssets / "Data/level_generation.json")).Ok());
  // Completing the last hand-made level, then 199 generated ones.
  struct Band {
    // Both are running sums over the levels of a band; they become averages only when divided by
    // count at the end.
    double objects = 0, secondsPerObject = 0;
    int count = 0;
  };
  std::vector<Band> bands(table->size());
  for (int i = 0; i < 200; ++i) {
    manager.NextLevel();
    const LevelData level = manager.CurrentLevelGenerate();
    SCOPED_TRACE(level.Index);
    ASSERT_EQ(level.Index, source->CurrentLevel());
    ExpectKnownIds(level);
    const int objects = static_cast<int>(level.Board.size()) * 3;
    ASSERT_GT(objects, 0);
    EXPECT_GE(level.Duration, 1);
    EXPECT_GE(level.Duration, kSecondsPerObject * objects);
    // Finds the first entry whose Level is above the index, or the last entry when none is. With
    // Levels 100 and 200, index 99 uses entry 0 and index 100 already uses entry 1.
    size_t e = 0;
    while (e + 1 < table->size() && table->at(e).Level <= level.Index) ++e;
    EXPECT_GE(static_cast<int>(level.Board.size()), table->at(e).Range[0]);
    // The upper end of Range is exclusive, so a range of 5 to 6 allows only boards of 5.
    EXPECT_LT(static_cast<int>(level.Board.size()), table->at(e).Range[1]);
    bands[e].objects += objects;
    bands[e].secondsPerObject += double(level.Duration) / objects;
    ++bands[e].count;
  }
  // Levels 81..280 fall in the first three bands: boards grow, seconds per object shrink.
  ASSERT_GT(bands[2].count, 0);
  // Compares each band's averages with those of the band before. A band without levels would
  // divide zero by zero, and the resulting NaN fails both comparisons.
  for (size_t b = 1; b < 3; ++b) {
    SCOPED_TRACE(b);
    EXPECT_GT(bands[b].objects / bands[b].count, bands[b - 1].objects / bands[b - 1].count);
    EXPECT_LT(bands[b].secondsPerObject / bands[b].count,
              bands[b - 1].secondsPerObject / bands[b - 1].count);
  }
}

}  // namespace
