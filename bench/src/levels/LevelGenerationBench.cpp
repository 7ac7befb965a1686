/*
 * Times long runs of level generation against the shipped data and a preferences file on disk.
 * Setup loads the data and builds the manager over the level source, catalogue and preferences;
 * the benchmark checks that all of it loaded, then asks the manager for one level after another.
 * Loading and clean-up stay outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Preferences.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelManager.h"
#include "src/levels/PrefsLevelSource.h"
#include "src/objects/ObjectCatalogue.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets";

std::string ReadText(const std::filesystem::path& file) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shipped catalogue, levels and generation table over a preferences file in a
// temporary folder, as the game has them after start-up.
struct Setup {
  Setup() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-levels-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a buffer it may change.
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    auto ids = Game::ObjectCatalogue::ParseIds(ReadText(kAssets / "Objects/catalogue.json"),
                                               "Objects/catalogue.json");
    // A failed load is not reported here: the member keeps its default state, and the benchmark
    // looks at the counts and tableLoaded before it starts timing.
    if (ids) catalogue = std::move(ids).Value();
    auto shipped = Game::AssetLevelList::LoadFolder(kAssets / "Levels");
    if (shipped) levels = std::move(shipped).Value();
    source = std::make_unique<Game::PrefsLevelSource>(levels, *prefs);
    manager = std::make_unique<Game::LevelManager>(*source, catalogue, *prefs);
    tableLoaded = manager->LoadGeneration(ReadText(kAssets / "Data/level_generation.json")).Ok();
  }
  ~Setup() {
    // Taken down in reverse order of building, with the preferences released before their folder
    // is removed.
    manager.reset();
    source.reset();
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> prefs;
  Game::ObjectCatalogue catalogue;
  Game::AssetLevelList levels;
  std::unique_ptr<Game::PrefsLevelSource> source;
  std::unique_ptr<Game::LevelManager> manager;
  bool tableLoaded = false;
};

// 1,000 generated levels in a row, each from the one before and saved to disk at once,
// as completing that many levels would.
void BM_Generate1000Levels(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::Random::Seed(1);
  Setup setup;
  if (setup.catalogue.GetTotalObject3D() == 0 || setup.levels.Count() == 0 || !setup.tableLoaded) {
    state.SkipWithError("shipped catalogue, levels or generation table missing");
    return;
  }
  for (auto _ : state) {
    // Indexes carry on after the shipped ones: with 200 shipped levels, n runs from 200 to 1199.
    for (int n = setup.levels.Count(); n < setup.levels.Count() + 1000; ++n)
      setup.manager->GenerateNextLevel(n);
    benchmark::DoNotOptimize(setup.manager->CurrentLevelGenerate().Index);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Generate1000Levels)->Unit(benchmark::kMillisecond);

}  // namespace
