#pragma once

#include "engine/scene/WorldSystem.h"

namespace engine {
class World;
}

namespace Game {

class PlayerProfile;
class ResourceConfigs;

// What the screens read beside their Setup arguments: the player profile that screens
// showing coins listen to, and the resource records that name and draw the boosters. The
// game flow fills it once at start-up (world.System<ScreenContext>()); both must outlive
// the screens. A screen finds either missing as null and shows what it was given only.
class ScreenContext : public engine::WorldSystem {
 public:
  explicit ScreenContext(engine::World&) {}

  PlayerProfile* Profile = nullptr;
  // The records; null falls back to the profile's.
  const ResourceConfigs* Configs = nullptr;

  const ResourceConfigs* GetConfigs() const;
};

}  // namespace Game
