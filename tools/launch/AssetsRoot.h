#pragma once

#include <filesystem>
#include <string>

#include "engine/core/Result.h"

namespace Game {

// Settles where the program's data lives before anything loads: VELMOTH_ASSETS when set;
// else the installed data beside an installed executable (FindInstalledAssets); else the
// first folder named "assets" that holds the object catalogue (Objects/catalogue.json),
// searched from the executable's folder upwards, then from the working folder upwards. Folders
// named "assets" that hold something else (a build folder of that name) are passed over. The answer
// goes to Resources::SetRoot and to VELMOTH_ASSETS, so fonts and every other loader agree on it.
// Main thread, at start-up, before other threads run. The error says where it looked.
engine::Result<std::filesystem::path> SettleAssetsRoot();

// The first "<dir>/assets" holding Objects/catalogue.json for `dir` = start and each folder
// above it; empty when none does.
std::filesystem::path FindAssetsAbove(const std::filesystem::path& start);

// Where `cmake --install` puts the data for an executable installed in `exeDir` (PREFIX/bin
// or PREFIX/games): PREFIX/share/velmoth/assets, when it holds Objects/catalogue.json;
// empty otherwise. The path is relative to the executable, so a moved or unpacked install
// tree (dpkg -x) finds its own data.
std::filesystem::path FindInstalledAssets(const std::filesystem::path& exeDir);

}  // namespace Game
