/*
 * Sets up the picture files and the default set of inline text icons.
 */
#include "src/screens/ScreenSprites.h"

#include <memory>

#include "engine/canvas/SpriteAsset.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/SpriteFiles.h"

namespace Game {

void ScreenSprites::Install() {
  engine::SpriteFiles::Install();
  auto icons = std::make_shared<engine::SpriteAsset>();
  icons->Name = "Default";
  // The order matters: a sprite's position in this list is its number in the text tag.
  for (const char* name : {"Sprites/coin", "Sprites/star"})
    if (auto sprite = engine::SpriteCatalog::Find(name)) icons->Sprites.push_back(sprite);
  engine::SpriteAsset::Add(icons);
}

}  // namespace Game
