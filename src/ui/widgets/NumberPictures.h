#pragma once

#include <string>
#include <vector>

namespace Game {

// The pictures the game's bitmap numbers are drawn with, by the names templates give them
// ("numberSprites", and the sprites of the sign and clock images): the ten digits
// "Sprites/number_0" .. "Sprites/number_9" (index = digit), the sign "Sprites/number_plus"
// drawn before the digits and the clock "Sprites/number_clock" drawn after a time. They are
// the assets/Sprites/number_*.png files that scripts/make-sprites.sh draws, found like
// every interface picture once the sprite files are installed (engine::SpriteFiles).
class NumberPictures {
 public:
  static constexpr const char* Sign = "Sprites/number_plus";
  static constexpr const char* Clock = "Sprites/number_clock";

  // The ten digit names, in digit order, as "numberSprites" lists them.
  static std::vector<std::string> Digits();
  // The picture of a character a bitmap number writes ('0'..'9'); empty for any other.
  static std::string ForCharacter(char c);
};

}  // namespace Game
