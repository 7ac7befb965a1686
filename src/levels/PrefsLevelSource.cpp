#include "src/levels/PrefsLevelSource.h"

#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"

namespace Game {

int PrefsLevelSource::CurrentLevel() const {
  const int level = _prefs.GetInt(KEY_CURRENT_LEVEL, 1);
  // Levels count from 1; anything lower in the saved data (a damaged value) plays level 1.
  if (level < 1) {
    engine::Log::Warning("{}: saved level {} is below 1; playing level 1", KEY_CURRENT_LEVEL, level);
    return 1;
  }
  return level;
}

void PrefsLevelSource::SetCurrentLevel(int level) {
  _prefs.SetInt(KEY_CURRENT_LEVEL, level);
  _prefs.SaveOrKeepPending();
}

}  // namespace Game
