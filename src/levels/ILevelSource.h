#pragma once

#include <string>

namespace Game {

// What the level catalogue and generator need from the game flow: the hand-made list and
// the profile's current level. The game flow implements it; PrefsLevelSource is a
// stand-alone implementation for tools and tests.
class ILevelSource {
 public:
  virtual ~ILevelSource() = default;
  // N, the number of hand-made levels.
  virtual int GetTotalDefaultLevel() const = 0;
  // The hand-made level text at position `index` modulo N (empty text when N is 0).
  virtual std::string GetLevelData(int index) const = 0;
  // A name for the text at `index` in error messages ("Levels/level_3.json").
  virtual std::string LevelDataName(int index) const = 0;
  // The profile's level number the player plays next ("CURRENT_LEVEL", default 1).
  virtual int CurrentLevel() const = 0;
  // Writes the profile's level number and saves it at once.
  virtual void SetCurrentLevel(int level) = 0;
};

}  // namespace Game
