#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/Preferences.h"
#include "tests/support/WorldFixture.h"

namespace testing_support {

// The headless world of WorldFixture plus what game code expects around it: a
// preferences store on a temporary file (Preferences::Instance) and the real assets
// (the test's VELMOTH_ASSETS points the resources at the repository's assets/).
class GameFixture : public WorldFixture {
 protected:
  GameFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmoth-game-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    engine::Preferences::SetInstance(prefs.get());
  }
  ~GameFixture() override {
    engine::Preferences::SetInstance(nullptr);
    prefs.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // A store opened afresh on the same file: what the next run of the game would read.
  std::unique_ptr<engine::Preferences> ReopenPrefs() const {
    return std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
  }

  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> prefs;
};

}  // namespace testing_support
