#pragma once

#include <filesystem>
#include <optional>

#include "engine/platform/WindowPlacement.h"

namespace engine {
class Window;
}

namespace Game {

// What the game's window carries on a desktop beyond the engine's window: the game's icon
// and the size and place the player left it at, remembered between runs in the data folder
// ("window.txt" beside the save file). Main thread, around the window's life.
class DesktopWindow {
 public:
  // The remembered file, or empty when there is no data folder (neither XDG_DATA_HOME nor
  // HOME set).
  static std::filesystem::path PlacementFile();
  // What was remembered, unchecked (the window validates it against the displays when it
  // opens); empty when nothing was, or the file is not one.
  static std::optional<engine::WindowPlacement> LoadPlacement();
  // Remembers the window's normal size and place (not full screen, not maximised); a
  // window of SDL's offscreen driver, which no player sees, is not remembered. A failure
  // to write is logged, never fatal.
  static void SavePlacement(const engine::Window& window);
  // Sets the window's icon from the assets (Icons/velmoth.png); without it the window keeps
  // the desktop's default icon and the log says why.
  static void SetIcon(engine::Window& window);
};

}  // namespace Game
