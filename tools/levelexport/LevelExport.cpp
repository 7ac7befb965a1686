// velmoth_levelexport --assets <assets folder> --out <folder> [--seed <n>]
//
// Runs the level authoring export over the assets' "Data/level_configs" and "Data/levels"
// with the identifiers of "Objects/catalogue", writing level_2.json ... level_80.json into
// the output folder. With --seed the picks and shuffles are repeatable, so the shipped
// levels can be rebuilt exactly. Preferences live in a temporary file that is removed.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelManager.h"
#include "src/levels/PrefsLevelSource.h"
#include "src/levels/authoring/LevelImporter.h"
#include "src/objects/ObjectCatalogue.h"

namespace {

int Usage() {
  std::cerr << "usage: velmoth_levelexport --assets <assets folder> --out <folder> [--seed <n>]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path assets;
  std::filesystem::path out;
  std::optional<uint32_t> seed;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--assets") {
      assets = argv[i + 1];
    } else if (key == "--out") {
      out = argv[i + 1];
    } else if (key == "--seed") {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[i + 1], &end, 10);
      if (end == argv[i + 1] || *end != '\0') return Usage();
      seed = static_cast<uint32_t>(value);
    } else {
      return Usage();
    }
  }
  if (assets.empty() || out.empty() || argc % 2 == 0) return Usage();

  if (seed) {
    engine::Random::Seed(*seed);
    // The export's shuffle seeds itself from the local time; a fixed clock fixes it too.
    engine::Clock::Set(
        std::make_shared<engine::FakeClock>(engine::TimePoint(std::chrono::seconds(*seed))));
  }
  engine::Resources::SetRoot(assets);

  auto catalogueText = engine::Resources::LoadText("Objects/catalogue");
  if (!catalogueText) {
    std::cerr << catalogueText.ErrorMessage() << "\n";
    return 1;
  }
  auto catalogue = Game::ObjectCatalogue::ParseIds(*catalogueText, "Objects/catalogue");
  if (!catalogue) {
    std::cerr << catalogue.ErrorMessage() << "\n";
    return 1;
  }

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const auto temp = std::filesystem::temp_directory_path() /
                    ("velmoth-levelexport-" + std::to_string(::getpid()));
  std::filesystem::create_directories(temp, ec);
  int status = 0;
  {
    engine::Preferences prefs(temp / "prefs.sqlite");
    // The shipped list, when there is one, only decides which level the final generation
    // step builds from.
    auto shipped = Game::AssetLevelList::LoadFolder(assets / "Levels");
    const Game::AssetLevelList levels =
        shipped ? std::move(shipped).Value() : Game::AssetLevelList();
    Game::PrefsLevelSource source(levels, prefs);
    Game::LevelManager manager(source, *catalogue, prefs);
    // LoadGeneration logs a table it cannot read. The levels are exported without it; only
    // the level generated after them needs it, and that step logs its absence.
    (void)manager.LoadGeneration();
    Game::LevelImporter importer(manager);
    const auto result = importer.ImportLevels(out);
    if (!result) {
      std::cerr << result.ErrorMessage() << "\n";
      status = 1;
    }
    std::cout << "generated after export: " << manager.CurrentLevelGenerate().ToJson() << "\n";
  }
  std::filesystem::remove_all(temp, ec);
  return status;
}
