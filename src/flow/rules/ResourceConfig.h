#pragma once

#include <cstdint>
#include <string>

#include "src/core/ResourceID.h"

namespace Game {

// What the game knows about one resource: how it is shown, from which level a booster is
// available, how many a new player has and what it costs. Game data (ResourceConfigs
// loads it); fixed for the run.
struct ResourceConfig {
  ResourceID ID = ResourceID::None;
  // Display name; lower-cased it names the resource in analytics events.
  std::string Name;
  std::string Description;
  // The icon: a picture under Sprites/ by name without extension ("booster_hint").
  std::string Sprite;
  // The level number from which the booster is available.
  int32_t LevelUnlock = 0;
  // A new player's stock, and how many one purchase for coins gives by default.
  int32_t DefaultValue = 0;
  // The default coin price of one purchase.
  int32_t BasePrice = 0;

  bool operator==(const ResourceConfig&) const = default;
};

}  // namespace Game
