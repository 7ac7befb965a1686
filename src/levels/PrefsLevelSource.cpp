#include "src/levels/PrefsLevelSource.h"

#include "engine/prefs/Preferences.h"

namespace Game {

int PrefsLevelSource::CurrentLevel() const {
  return _prefs.GetInt(KEY_CURRENT_LEVEL, 1);
}

void PrefsLevelSource::SetCurrentLevel(int level) {
  _prefs.SetInt(KEY_CURRENT_LEVEL, level);
  _prefs.SaveOrKeepPending();
}

}  // namespace Game
