#pragma once

namespace Game {

// Makes the shipped interface pictures findable by the names screen templates use
// (engine::SpriteFiles: "Sprites/<name>" is assets/Sprites/<name>.png, with the nine-slice
// borders of Sprites/sprites.json), and the texts' inline icon "<sprite=0>" the coin
// ("<sprite=1>" the star). Called once at start-up, after the resource root is known
// (the game flow, or a test that draws screens); a later call replaces the earlier set-up.
// A picture that cannot be read is logged by the sprite catalogue and draws as a plain
// rectangle. Main thread only.
class ScreenSprites {
 public:
  static void Install();
};

}  // namespace Game
