#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace Game {

// What the command line asked of the bot: `--autoplay` (the game plays itself) or
// `--report` (the level report), with their own options.
struct AutoplayOptions {
  bool Autoplay = false;
  bool Report = false;
  // --autoplay: a window to watch the bot in (else headless).
  bool Window = false;
  // --autoplay: attempts at levels before the run ends.
  int Levels = 10;
  uint32_t Seed = 1;
  // Seconds a pick takes the bot (a casual player's, about a second).
  float Reaction = 1.0f;
  // --report: the hand-made levels A-B (default: all), the generated levels after them,
  // runs per level, the table (.csv or .md) and the picture of the difficulty curve.
  std::optional<int> FirstLevel;
  std::optional<int> LastLevel;
  int Generated = 0;
  int Runs = 3;
  std::string TablePath = "level-report.md";
  std::string PicturePath;
  // --report: what every run starts with.
  int Coins = 0;
  int Boosters = 0;
};

// Takes the bot's arguments out of `args`, leaving the game's own (--level, --frames, ...)
// for ParseAppOptions. Without --autoplay or --report it takes nothing and returns none.
// `--autoplay` without `--window` leaves "--headless" in `args`. An error names the argument.
engine::Result<std::optional<AutoplayOptions>> TakeAutoplayOptions(std::vector<std::string>& args);
const char* AutoplayUsage();

}  // namespace Game
