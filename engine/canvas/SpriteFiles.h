#pragma once

#include <memory>
#include <string_view>

#include "engine/gfx/Sprite.h"

namespace engine {

// Sprites from the assets: the name a template gives ("Sprites/coin") is the picture
// "Sprites/coin.png", and the nine-slice borders of the pictures that stretch come from the
// table "Sprites/sprites" ({"coin": {"border": {"l": .., "b": .., "r": .., "t": ..}}}, keyed
// by the file's base name). Install() makes this the SpriteCatalog's loader, so every image
// a template names finds its picture; the program does so at start-up, tests that draw
// screens do too. A picture that cannot be read is logged and gives no sprite; a border
// that is not a number of pixels within the picture is logged and left at 0. The border
// table is read once per Install. Main thread.
class SpriteFiles {
 public:
  static void Install();
  // The sprite of a name, read now (the catalogue keeps what it finds).
  static std::shared_ptr<Sprite> Load(std::string_view name);
};

}  // namespace engine
