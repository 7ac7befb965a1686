/*
 * Answers price and booster questions straight from the profile and keeps no state of its own; the
 * two booster checks share LevelReached and differ only in the introduced flag they expect.
 */
#include "src/flow/rules/EconomyRules.h"

#include "src/flow/rules/PlayerProfile.h"

namespace Game {

int EconomyRules::GetRevivePrice() const {
  return _profile.GetRevivePrice();
}

int EconomyRules::GetRewardWatchAd() const {
  return _profile.GetRewardWatchAd();
}

bool EconomyRules::LevelReached(ResourceID type) const {
  // The bound is inclusive: with LevelUnlock 5, level 4 fails and level 5 passes.
  return _profile.CurrentLevel() >= _profile.Configs().Get(type).LevelUnlock;
}

bool EconomyRules::IsUnlockBooster(ResourceID type) const {
  return _profile.HaveIntroduceBooster(type) && LevelReached(type);
}

bool EconomyRules::ReadyForUnlockBooster(ResourceID type) const {
  return !_profile.HaveIntroduceBooster(type) && LevelReached(type);
}

void EconomyRules::SetIntroduceBooster(ResourceID type) {
  _profile.SetIntroduceBooster(type);
}

}  // namespace Game
