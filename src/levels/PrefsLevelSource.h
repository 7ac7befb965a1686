#pragma once

#include <string_view>

#include "src/core/ProfileKeys.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/ILevelSource.h"

namespace engine {
class Preferences;
}

namespace Game {

// ILevelSource over a hand-made list and the profile key "CURRENT_LEVEL" of a preferences
// store; for the level tools and tests, where no game flow runs. Both must outlive it.
class PrefsLevelSource : public ILevelSource {
 public:
  static constexpr std::string_view KEY_CURRENT_LEVEL = ProfileKeys::KEY_CURRENT_LEVEL;

  PrefsLevelSource(const AssetLevelList& levels, engine::Preferences& prefs)
      : _levels(levels), _prefs(prefs) {}

  int GetTotalDefaultLevel() const override { return _levels.Count(); }
  std::string GetLevelData(int index) const override { return _levels.Text(index); }
  std::string LevelDataName(int index) const override { return _levels.Name(index); }
  int CurrentLevel() const override;
  void SetCurrentLevel(int level) override;

 private:
  const AssetLevelList& _levels;
  engine::Preferences& _prefs;
};

}  // namespace Game
