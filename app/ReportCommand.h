#pragma once

#include "app/AutoplayOptions.h"

namespace Game {

// `velmoth --report`: the bot plays the shipped levels asked for (all by default) and the
// generated levels after them, each `Runs` times from a fresh start, headless on fixed
// 1/60 s frames as fast as the CPU allows, on a temporary profile (the player's save is not
// touched). Writes the table (CSV for a .csv name, else Markdown) and the difficulty curve
// (PNG; by default beside the table), prints a progress bar and the levels flagged. Main
// thread; returns 0, 1 when the game's data cannot be read or a file cannot be written.
int RunReportCommand(const char* program, const AutoplayOptions& options);

}  // namespace Game
