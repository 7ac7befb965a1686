#pragma once

#include <memory>
#include <vector>

#include "src/core/ResourceID.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "tests/support/GameFixture.h"

namespace rulestest {

// Booster records with values of their own, so tests see that defaults come from them.
inline std::vector<Game::ResourceConfig> TestRecords() {
  using Game::ResourceID;
  return {
      {ResourceID::Coin, "Coin", "", "coin", 1, 0, 0},
      {ResourceID::Hint, "Hint", "", "booster_hint", 3, 2, 300},
      {ResourceID::Time, "Time", "", "booster_time", 5, 1, 450},
      {ResourceID::Undo, "Undo", "", "booster_undo", 8, 4, 150},
  };
}

// A profile on a fresh store (temporary file) and the records above. Reopen() drops the
// store without saving and opens the file again, as the next run after a crash would.
class ProfileFixture : public testing_support::GameFixture {
 protected:
  ProfileFixture() : configs(TestRecords()) { Make(); }

  Game::PlayerProfile& Make() {
    profile = std::make_unique<Game::PlayerProfile>(*prefs, configs);
    return *profile;
  }
  Game::PlayerProfile& Reopen() {
    profile.reset();
    engine::Preferences::SetInstance(nullptr);
    prefs.reset();
    prefs = ReopenPrefs();
    engine::Preferences::SetInstance(prefs.get());
    return Make();
  }

  Game::ResourceConfigs configs;
  std::unique_ptr<Game::PlayerProfile> profile;
};

}  // namespace rulestest
