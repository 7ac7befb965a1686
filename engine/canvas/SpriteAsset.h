#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gfx/Sprite.h"

namespace engine {

// A numbered set of icons that texts show inline with "<sprite=N>" (a coin, a star).
// Registered by name at start-up (by code or the resource layer) and looked up by the
// name a Text's "spriteAsset" field gives; "" finds the one registered as "Default".
class SpriteAsset {
 public:
  std::string Name;
  std::vector<std::shared_ptr<Sprite>> Sprites;

  // Cuts `image` into a grid of columns x rows cells, numbered row by row from the top.
  static std::shared_ptr<SpriteAsset> FromGrid(std::string name, std::shared_ptr<Image> image,
                                               int columns, int rows);
  static void Add(std::shared_ptr<SpriteAsset> asset);
  static std::shared_ptr<SpriteAsset> Find(std::string_view name);
  static void Clear();
};

}  // namespace engine
