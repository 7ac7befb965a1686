#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Game {

// What the command line asked for.
struct AppOptions {
  bool Headless = false;
  int64_t Frames = 0;  // 0: no limit
  std::string ScreenshotPath;
  std::string ScriptPath;
  bool Autoplay = false;
  // The settings screen's hidden spot opens the cheat screen; off, it leads nowhere.
  bool Cheats = false;
  bool Help = false;
  // Print the version and stop.
  bool Version = false;
  // The level to play ("Level N" as the player sees it, 1 the tutorial); empty: the
  // profile's current level.
  std::optional<int> Level;
  // Where the debug channel listens (a Unix-domain socket, see app/DebugChannel); empty: off.
  std::string DebugChannelPath;
};

// Reads `velmoth [--headless] [--frames N] [--screenshot FILE] [--script FILE.json]
// [--autoplay] [--level N] [--cheats] [--debug-channel PATH]`; an error names the argument that is
// wrong. A level is a whole number from 1 to the largest int.
engine::Result<AppOptions> ParseAppOptions(const std::vector<std::string>& args);
const char* AppUsage();

}  // namespace Game
