/*
 * Loads numbered level files into memory and serves their texts by position, wrapping any integer
 * index round the list. Lookups handle the empty list before they compute a position, because the
 * wrap divides by the count.
 */
#include "src/levels/AssetLevelList.h"

#include <fmt/format.h>

#include "engine/core/FileRead.h"

namespace Game {

AssetLevelList::AssetLevelList(std::vector<std::string> texts, std::vector<std::string> names)
    : _assetLevels(std::move(texts)), _names(std::move(names)) {}

engine::Result<AssetLevelList> AssetLevelList::LoadFolder(const std::filesystem::path& folder) {
  std::vector<std::string> texts;
  std::vector<std::string> names;
  // Numbering must have no gaps: with files 0, 1 and 3, only 0 and 1 are loaded.
  for (int n = 0;; ++n) {
    const auto file = folder / fmt::format("level_{}.json", n);
    // With an error code the file test does not throw. A failed query gives false and ends the
    // list just as a missing file does.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) break;
    // A level text is a few hundred bytes; the cap keeps a stray huge file out of memory.
    constexpr size_t maxLevelBytes = 1024 * 1024;
    auto text = engine::ReadTextFile(file, maxLevelBytes);
    if (!text)
      return engine::Result<AssetLevelList>::Fail(
          fmt::format("hand-made level cannot be read: {}", text.ErrorMessage()));
    texts.push_back(std::move(*text));
    names.push_back(file.string());
  }
  if (texts.empty())
    return engine::Result<AssetLevelList>::Fail(
        fmt::format("{}: no hand-made levels (level_0.json is missing)", folder.string()));
  return AssetLevelList(std::move(texts), std::move(names));
}

int AssetLevelList::Position(int index) const {
  // Must not be 0, so callers check for an empty list first. With 5 levels, 7 gives 2, and -1
  // gives -1 % 5 = -1, then 4.
  const int n = Count();
  // A true modulo, so a negative number still names a position.
  return ((index % n) + n) % n;
}

const std::string& AssetLevelList::Text(int index) const {
  // Static, so the returned reference stays valid after the call.
  static const std::string empty;
  if (_assetLevels.empty()) return empty;
  return _assetLevels[Position(index)];
}

std::string AssetLevelList::Name(int index) const {
  if (_assetLevels.empty()) return fmt::format("hand-made level {}", index);
  const int p = Position(index);
  // Names may be fewer than texts; positions beyond them get a generated name with the wrapped
  // number.
  if (p < static_cast<int>(_names.size())) return _names[p];
  return fmt::format("hand-made level {}", p);
}

}  // namespace Game
