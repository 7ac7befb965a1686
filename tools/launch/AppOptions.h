#pragma once

#include <cstdint>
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
  bool Help = false;
};

// Reads `velmoth [--headless] [--frames N] [--screenshot FILE] [--script FILE.json]
// [--autoplay]`; an error names the argument that is wrong.
engine::Result<AppOptions> ParseAppOptions(const std::vector<std::string>& args);
const char* AppUsage();

}  // namespace Game
