/*
 * Picks the resource records for screens: Configs first, then the profile's, else null.
 */
#include "src/screens/ScreenContext.h"

#include "src/flow/rules/PlayerProfile.h"

namespace Game {

const ResourceConfigs* ScreenContext::GetConfigs() const {
  if (Configs) return Configs;
  return Profile ? &Profile->Configs() : nullptr;
}

}  // namespace Game
