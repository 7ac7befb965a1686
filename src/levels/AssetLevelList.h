#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Game {

// The ordered list of hand-made level texts that ship with the game (assets/Levels/
// level_0.json, level_1.json, ...). Position n is level number n; position 0 is only
// reached if the current level is ever 0. Texts are kept as read and parsed by whoever
// plays them. Fixed once loaded.
class AssetLevelList {
 public:
  AssetLevelList() = default;
  // `texts[i]` is position i; `names[i]` names it in errors (may be shorter: then
  // positions are named "hand-made level i").
  explicit AssetLevelList(std::vector<std::string> texts, std::vector<std::string> names = {});

  // Reads level_0.json, level_1.json, ... from `folder` up to the first number without a
  // file. No level_0.json, or a file that cannot be read, is an error naming the file.
  static engine::Result<AssetLevelList> LoadFolder(const std::filesystem::path& folder);

  int Count() const { return static_cast<int>(_assetLevels.size()); }
  // The text at `index` modulo Count(), for any integer `index`; empty when the list is.
  const std::string& Text(int index) const;
  std::string Name(int index) const;

 private:
  int Position(int index) const;

  std::vector<std::string> _assetLevels;
  std::vector<std::string> _names;
};

}  // namespace Game
