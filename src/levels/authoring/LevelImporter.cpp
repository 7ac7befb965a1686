/*
 * Composes a run of levels in number order, each board drawing partly on the one before it.
 * ImportLevels parses both texts, then for each level picks a mix entry, lets CreatePoolIDs fill
 * the board, draws the identifiers to offer the next level and writes the record as JSON. The
 * reuse list links the levels: CreatePoolIDs takes matches out of it, and the loop refills it from
 * the finished board. Failures of single levels are collected while the rest of the run goes on.
 */
#include "src/levels/authoring/LevelImporter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "src/core/C.h"
#include "src/levels/LevelData.h"
#include "src/levels/LevelManager.h"
#include "src/levels/authoring/SourceLevelData.h"
#include "src/objects/ObjectCatalogue.h"
#include "src/util/GameUtils.h"

namespace Game {

namespace {

// Removes the first element equal to `value`, if any.
void RemoveFirst(std::vector<std::string>& list, const std::string& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

LevelImporter::LevelImporter(LevelManager& manager) : _manager(manager) {}

std::vector<std::string> LevelImporter::CreatePoolIDs(const LevelConfigData& configData,
                                                      int totalCount,
                                                      std::vector<std::string>& reuseIDs) const {
  std::vector<std::string> result;
  const auto& groups = configData.Groups;
  std::vector<int> counts(groups.size(), 0);
  int assigned = 0;
  // Each group but the last gets its share rounded down, and the last takes the remainder so the
  // counts add up to totalCount. For 10 entries and shares of 33, 33 and 34, the counts are 3, 3
  // and 4. Writing g + 1 avoids an unsigned wrap when there are no groups.
  for (size_t g = 0; g + 1 < groups.size(); ++g) {
    counts[g] =
        static_cast<int>(std::floor(groups[g].Percent * static_cast<float>(totalCount) / 100.0f));
    assigned += counts[g];
  }
  if (!groups.empty()) counts.back() = totalCount - assigned;

  for (size_t g = 0; g < groups.size(); ++g) {
    std::vector<std::string> fresh;
    for (const ObjectTemplate* t : _manager.Catalogue().GetTemplateObject3Ds(groups[g].Group))
      fresh.push_back(t->ID);

    // Matches are collected first and removed in a second loop, because erasing from reuseIDs
    // while iterating over it would invalidate the iteration. Removing them from fresh as well
    // keeps a reused identifier from being drawn again for this group.
    std::vector<std::string> reusable;
    for (const auto& id : reuseIDs)
      if (Contains(fresh, id)) reusable.push_back(id);
    for (const auto& id : reusable) {
      RemoveFirst(reuseIDs, id);
      RemoveFirst(fresh, id);
    }

    int picks = 0;
    size_t nextReusable = 0;
    while (picks < counts[g] && !fresh.empty()) {
      // Reused identifiers fill the group's places first. With 5 places, 3 reusable identifiers
      // and enough fresh ones, the last 2 places are drawn at random.
      if (nextReusable < reusable.size()) {
        result.push_back(reusable[nextReusable++]);
      } else {
        const int at = engine::Random::Range(0, static_cast<int>(fresh.size()));
        result.push_back(std::move(fresh[static_cast<size_t>(at)]));
        fresh.erase(fresh.begin() + at);
      }
      ++picks;
    }
  }
  return result;
}

engine::Status LevelImporter::ImportLevels(const std::filesystem::path& outputFolder) {
  auto configs = engine::Resources::LoadText("Data/level_configs");
  auto levels = engine::Resources::LoadText("Data/levels");
  for (const auto* text : {&configs, &levels})
    if (!*text) return engine::Status::Fail(text->ErrorMessage());
  return ImportLevels(*configs, *levels, outputFolder);
}

engine::Status LevelImporter::ImportLevels(std::string_view levelConfigsText,
                                           std::string_view levelsText,
                                           const std::filesystem::path& outputFolder,
                                           std::string_view configsSource,
                                           std::string_view levelsSource) {
  auto configs = LevelConfigData::ParseList(levelConfigsText, configsSource);
  if (!configs) return engine::Status::Fail(configs.ErrorMessage());
  auto sources = SourceLevelData::ParseList(levelsText, levelsSource);
  if (!sources) return engine::Status::Fail(sources.ErrorMessage());

  size_t current = 0;
  // Gives level 2 something to reuse, since no earlier board is composed in this run.
  std::vector<std::string> reuse = {"[1]003", "[1]025", "[1]028"};
  engine::Log::Info("Path: {}", outputFolder.string());

  std::string failures;
  for (int n = 2; n <= 80; ++n) {
    // Level is an inclusive bound here: with entries for 5 and 10, level 5 still uses the first
    // and level 6 moves to the second. The last entry serves all later levels.
    if (configs->at(current).Level < n && current + 1 < configs->size()) ++current;
    const LevelConfigData& mix = configs->at(current);

    auto source = sources->find(n);
    if (source == sources->end()) {
      const std::string message = fmt::format("{}: level \"{}\" is missing", levelsSource, n);
      failures += (failures.empty() ? "" : "; ") + message;
      // Skipping leaves the reuse list untouched, so the next level draws on the last board that
      // was built.
      continue;
    }
    const int total = source->second.ModelCount;

    LevelData level;
    level.Index = n;
    level.Board = CreatePoolIDs(mix, total, reuse);
    GameUtils::Shuffle(level.Board);
    level.Duration = source->second.Time;
    if (static_cast<int>(level.Board.size()) < total)
      engine::Log::Warning("{}: level {} has {} of {} entries; its groups ran out", configsSource,
                           n, level.Board.size(), total);

    reuse.clear();
    const int carry = LevelManager::CarryOverCount(total, n, mix.PercentNew, mix.PercentDelta);
    // Drawing from a copy keeps the board intact, and erasing each pick means one board position
    // is not carried twice.
    std::vector<std::string> copy = level.Board;
    for (int i = 0; i < carry && !copy.empty(); ++i) {
      const int at = engine::Random::Range(0, static_cast<int>(copy.size()));
      reuse.push_back(copy[static_cast<size_t>(at)]);
      copy.erase(copy.begin() + at);
    }

    // A Time below 0 is replaced by one computed from the actual board length, so a short board
    // gets less time. A Time of 0 becomes -1, the tutorial mark; the else keeps that -1 from being
    // taken as a request to compute.
    if (level.Duration < 0)
      level.Duration =
          static_cast<int32_t>(level.Board.size()) * C::GameConfig::DefaultTimePerObject * 3;
    else if (level.Duration == 0)
      level.Duration = -1;
    if (level.IsTutorial())
      engine::Log::Warning("{}: level {} has Time 0 and becomes a tutorial level", levelsSource, n);

    engine::Log::Info("Save Level: {}", n);
    const auto file = outputFolder / fmt::format("level_{}.json", n);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << level.ToJson() << '\n';
    // Closing before the test flushes the buffer, so a write that fails at the end is reported
    // too, as is a file that could not be opened.
    out.close();
    if (!out) {
      const std::string message = fmt::format("{}: cannot be written", file.string());
      failures += (failures.empty() ? "" : "; ") + message;
    }
  }

  // Runs even when some levels failed. The manager stores nothing if 82 is below its hand-made
  // count or it has no generation table.
  _manager.GenerateNextLevel(82);
  if (!failures.empty()) return engine::Status::Fail(failures);
  return {};
}

}  // namespace Game
