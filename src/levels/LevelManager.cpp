/*
 * Works out which level is played under a number and builds generated levels from the board before
 * them. NextLevel raises the saved number and passes it to GenerateNextLevel, which mixes
 * identifiers carried from the previous board with fresh ones from the catalogue and stores the
 * result through SetCurrentLevelGenerate. GetLevel reads that text back through
 * CurrentLevelGenerate. The generated level has no copy in a member, so each read parses the
 * preferences text again. A generation table has to be loaded first, because without one
 * GenerateNextLevel logs an error and leaves the stored level as it was.
 */
#include "src/levels/LevelManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "src/core/C.h"
#include "src/levels/ILevelSource.h"
#include "src/objects/ObjectCatalogue.h"

namespace Game {

namespace {

LevelManager* gInstance = nullptr;

// Removes the first element equal to `value`, if any.
void RemoveFirst(std::vector<std::string>& list, const std::string& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

LevelManager::LevelManager(ILevelSource& levels, const ObjectCatalogue& catalogue,
                           engine::Preferences& prefs)
    : _levels(levels), _catalogue(catalogue), _prefs(prefs) {
  VELMOTH_ASSERT(gInstance == nullptr, "only one LevelManager may exist");
  gInstance = this;
}

LevelManager::~LevelManager() {
  if (gInstance == this) gInstance = nullptr;
}

LevelManager* LevelManager::Instance() {
  return gInstance;
}

LevelData LevelManager::CurrentLevelGenerate() const {
  const std::string text = _prefs.GetString(KEY_LEVEL_GENERATION, DefaultLevelGeneration);
  auto level = LevelData::FromJson(text, KEY_LEVEL_GENERATION);
  if (!level) {
    engine::Log::Error("{}; a new level will be generated", level.ErrorMessage());
    LevelData placeholder;
    // The same mark as in DefaultLevelGeneration, so LoadGeneration's test for an Index below 0
    // covers both an unsaved and an unreadable level.
    placeholder.Index = -1;
    return placeholder;
  }
  return std::move(level).Value();
}

void LevelManager::SetCurrentLevelGenerate(const LevelData& level) {
  _prefs.SetString(KEY_LEVEL_GENERATION, level.ToJson());
  _prefs.SaveOrKeepPending();
}

engine::Result<LevelData> LevelManager::GetLevel(int level) const {
  // Hand-made numbers run from 0 to the count minus 1: with 81 texts, level 80 is the last
  // hand-made one and level 81 reads the stored level.
  const bool handMade = level < _levels.GetTotalDefaultLevel();
  const std::string name =
      handMade ? _levels.LevelDataName(level) : std::string(KEY_LEVEL_GENERATION);
  engine::Result<LevelData> result =
      handMade ? LevelData::FromJson(_levels.GetLevelData(level), name) : CurrentLevelGenerate();
  // With an empty catalogue the filter below would drop every entry, so the board is returned
  // unfiltered.
  if (!result || _catalogue.GetTotalObject3D() == 0) return result;
  // The factory cannot make an object the catalogue lacks; such an entry is left out so
  // the rest of the level stays playable and winnable.
  // One pass: erasing entries one by one made a board of many unknown entries quadratic.
  // The first few are named; a text with many more gets one line for the rest.
  constexpr size_t namedUnknowns = 8;
  size_t unknown = 0;
  std::erase_if(result->Board, [&](const std::string& id) {
    if (_catalogue.Contains(id)) return false;
    if (++unknown <= namedUnknowns)
      engine::Log::Error("{}: object catalogue has no \"{}\"; the entry is left out", name, id);
    return true;
  });
  // With 11 unknown entries, 8 are named above and this line reports 3 more.
  if (unknown > namedUnknowns)
    engine::Log::Error("{}: {} more entries the object catalogue lacks are left out", name,
                       unknown - namedUnknowns);
  return result;
}

void LevelManager::NextLevel() {
  const int current = _levels.CurrentLevel();
  // The saved number comes from the player's file: the last number there is stays.
  if (current == std::numeric_limits<int>::max()) {
    engine::Log::Warning("LevelManager: level {} is the last level number; it stays", current);
  } else {
    _levels.SetCurrentLevel(current + 1);
  }
  // The stored board still belongs to the previous level at this point, which is what
  // GenerateNextLevel carries entries over from.
  GenerateNextLevel(_levels.CurrentLevel());
}

engine::Status LevelManager::LoadGeneration(std::string_view tableText, std::string_view source) {
  engine::Status status;
  auto table = LevelGenerateData::ParseTable(tableText, source);
  if (table) {
    _levelGenerations = std::move(table).Value();
  } else {
    engine::Log::Error("{}", table.ErrorMessage());
    status = engine::Status::Fail(table.ErrorMessage());
  }
  // Runs after a failed parse too: a table from an earlier load can still build the level, and
  // with none GenerateNextLevel logs and returns.
  if (CurrentLevelGenerate().Index < 0) GenerateNextLevel(_levels.CurrentLevel());
  return status;
}

engine::Status LevelManager::LoadGeneration() {
  auto text = engine::Resources::LoadText(LevelGenerationPath);
  if (!text) {
    engine::Log::Error("{}", text.ErrorMessage());
    if (CurrentLevelGenerate().Index < 0) GenerateNextLevel(_levels.CurrentLevel());
    return engine::Status::Fail(text.ErrorMessage());
  }
  return LoadGeneration(*text, LevelGenerationPath);
}

int LevelManager::CarryOverCount(int size, int level, float percentNew, float percentDelta) {
  // Levels 5, 6, 7 and 8 give k = 0, 1, 2 and 3, and level 9 starts again at 0. For size 20, level
  // 7, percentNew 30 and percentDelta 10, the share is 50 and 10 entries are carried.
  const int k = (level - 1) % 4;
  const float share = percentNew + percentDelta * static_cast<float>(k);
  const float c = (100.0f - share) * static_cast<float>(size) / 100.0f;
  // A share above 100 gives a negative count here, which the caller's loop treats as nothing to
  // carry. The first check below is negated so that a NaN also returns 0.
  const float down = std::floor(c);
  // Out-of-range shares (bad data) must not overflow the conversion.
  if (!(down > static_cast<float>(std::numeric_limits<int>::min()))) return 0;
  // The largest int rounds up to 2147483648 as a float, which no int can hold, so equality has to
  // be caught as well.
  if (down >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(down);
}

// An entry's Level is an exclusive upper bound and the first match wins, so table order matters.
// With Levels 10 and 20, level 9 uses the first entry, level 10 the second, and level 25 falls
// back to the last. The table must not be empty.
const LevelGenerateData& LevelManager::EntryFor(int level) const {
  for (const auto& entry : _levelGenerations)
    if (entry.Level > level) return entry;
  return _levelGenerations.back();
}

void LevelManager::GenerateNextLevel(int newIndex) {
  const int total = _levels.GetTotalDefaultLevel();
  if (newIndex < total) return;
  // EntryFor calls back() on the table, which is undefined for an empty vector.
  if (_levelGenerations.empty()) {
    engine::Log::Error("LevelManager: no generation table loaded; level {} not generated",
                       newIndex);
    return;
  }

  std::vector<std::string> baseBoard;
  // The first generated level follows a hand-made one, so its base is the last hand-made text;
  // with no hand-made levels the base stays empty and nothing is carried.
  if (newIndex == total) {
    if (total > 0) {
      auto base =
          LevelData::FromJson(_levels.GetLevelData(total - 1), _levels.LevelDataName(total - 1));
      if (base)
        baseBoard = std::move(base->Board);
      else
        engine::Log::Error("{}; level {} is generated without carried identifiers",
                           base.ErrorMessage(), newIndex);
    }
  } else {
    baseBoard = CurrentLevelGenerate().Board;
  }

  const LevelGenerateData& entry = EntryFor(newIndex);
  const int size = engine::Random::Range(entry.Range[0], entry.Range[1]);
  // Widened to 64 bits so that a large size cannot overflow the product before the clamp below.
  // The drawn Duration is subtracted, so larger table values shorten the level.
  const int64_t seconds = int64_t{size} * C::GameConfig::DefaultTimePerObject * 3 -
                          engine::Random::Range(entry.Duration[0], entry.Duration[1]);
  // A negative Duration would mark a tutorial level, whose fixed positions a generated
  // board does not have: such a level plays without a countdown instead.
  const int32_t duration =
      static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<int32_t>::max()));

  int carry = CarryOverCount(size, newIndex, entry.PercentNew, entry.PercentDelta);
  std::vector<std::string> carried;
  while (carry > 0 && !baseBoard.empty()) {
    const int at = engine::Random::Range(0, static_cast<int>(baseBoard.size()));
    const std::string id = baseBoard[static_cast<size_t>(at)];
    carried.push_back(id);
    // Takes out one occurrence, so an identifier listed twice in the base board can be carried
    // twice.
    RemoveFirst(baseBoard, id);
    --carry;
  }

  std::vector<std::string> candidates;
  candidates.reserve(static_cast<size_t>(_catalogue.GetTotalObject3D()));
  for (int i = 0; i < _catalogue.GetTotalObject3D(); ++i)
    candidates.push_back(_catalogue.GetTemplateIDByIndex(i));

  LevelData level;
  level.Index = newIndex;
  level.Duration = duration;
  size_t next = 0;
  // Carried entries go in first, then random candidates. Each pass adds an entry or uses up a
  // candidate, so the loop ends even when the catalogue is smaller than the board.
  while (static_cast<int>(level.Board.size()) < size) {
    if (next < carried.size()) {
      level.Board.push_back(carried[next++]);
      continue;
    }
    if (candidates.empty()) break;
    const int at = engine::Random::Range(0, static_cast<int>(candidates.size()));
    std::string id = std::move(candidates[static_cast<size_t>(at)]);
    candidates.erase(candidates.begin() + at);
    // A candidate already carried over is skipped but stays used up. For size 10 with 4 distinct
    // carried entries and a catalogue of 8 that includes them, the board ends at 8.
    if (!Contains(level.Board, id)) level.Board.push_back(std::move(id));
  }
  if (static_cast<int>(level.Board.size()) < size)
    engine::Log::Warning("LevelManager: level {} has {} of {} entries; the catalogue ran out",
                         newIndex, level.Board.size(), size);

  SetCurrentLevelGenerate(level);
}

}  // namespace Game
