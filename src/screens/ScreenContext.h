#pragma once

#include <functional>

#include "engine/scene/WorldSystem.h"

namespace engine {
class World;
}

namespace Game {

class PlayerProfile;
class ResourceConfigs;

// What the screens read beside their Setup arguments: the player profile that screens
// showing coins listen to, the resource records that name and draw the boosters, and the
// web-time offset the shop's timers use. The game flow fills it once at start-up
// (world.System<ScreenContext>()); all must outlive the screens. A screen finds any missing
// as null and shows what it was given only.
class ScreenContext : public engine::WorldSystem {
 public:
  explicit ScreenContext(engine::World&) {}

  PlayerProfile* Profile = nullptr;
  // The records; null falls back to the profile's.
  const ResourceConfigs* Configs = nullptr;
  // Seconds the web time runs ahead of the device clock, which timed shop entries subtract
  // from what they count down; none: 0.
  std::function<double()> WebTimeOffsetSeconds;

  const ResourceConfigs* GetConfigs() const;
};

}  // namespace Game
