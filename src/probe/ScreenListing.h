#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace Game {

// A text shown on a screen: its object's path below the screen and what it says.
struct ListedText {
  std::string Path;
  std::string Text;
};

// A button as a player sees it: where it is drawn (pixels, origin bottom-left), whether it
// takes touches, and whether a touch at its middle reaches it (no other graphic lies on top).
struct ListedButton {
  std::string Path;
  // The first text inside the button, if any ("Claim", "Next", ...).
  std::string Label;
  engine::Vector2 Center{0};
  float X = 0, Y = 0, Width = 0, Height = 0;
  bool Interactable = false;
  bool Reachable = false;
};

// One screen (or one canvas outside the screen manager): its name, and its active texts and
// buttons in tree order.
struct ListedScreen {
  std::string Name;
  // The screen manager's layer, and whether the screen is in the shown set of the top layer;
  // -1 and the canvas's activity for canvases outside the manager.
  int Layer = -1;
  bool Visible = false;
  // The screen has begun its close (its hide animation runs).
  bool Closing = false;
  // The animator state last played on the screen's root ("Show", "Hide"; empty without an
  // animator) and whether it still runs: a screen sliding or fading in is not yet as shown.
  std::string Animation;
  bool Animating = false;
  // The group alpha the screen's root is drawn with (its own and its parents' groups).
  float Alpha = 1;
  std::vector<ListedText> Texts;
  std::vector<ListedButton> Buttons;
};

// What the screens show now: the screen manager's stacks, every layer from the top, each set
// from its top screen down; then the other active root canvases (the ad network's test ad, the
// notice toast, the fade), which draw over or beside the screens. For the debug channel and
// end-to-end drivers; nothing is changed. Main thread, between frames.
struct ScreenStackListing {
  std::vector<ListedScreen> Screens;
  std::vector<ListedScreen> Overlays;
  // The screen manager lets touches through (false while screens change).
  bool Interactable = false;
};

class ScreenListing {
 public:
  static ScreenStackListing List(engine::World& world);
  // The active texts and buttons below `root` (which is listed too).
  static ListedScreen Describe(engine::SceneObject& root);
};

}  // namespace Game
