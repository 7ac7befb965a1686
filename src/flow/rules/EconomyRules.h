#pragma once

#include "src/core/ResourceID.h"

namespace Game {

class PlayerProfile;

// The economy's questions asked during play: what a revive costs, what a rewarded ad
// pays, and whether a booster is available or is due to be introduced. Every answer is
// read from the profile at the moment it is asked. Made by the game flow over its profile
// (which must outlive it). Main thread only.
class EconomyRules {
 public:
  explicit EconomyRules(PlayerProfile& profile) : _profile(profile) {}

  // Coins a revive costs.
  int GetRevivePrice() const;
  // Coins a rewarded ad pays (game-over screen, booster offer, shop).
  int GetRewardWatchAd() const;
  // The booster has been introduced and the current level has reached its LevelUnlock.
  bool IsUnlockBooster(ResourceID type) const;
  // The booster has not been introduced yet and the current level has reached its
  // LevelUnlock: the play screen introduces it next.
  bool ReadyForUnlockBooster(ResourceID type) const;
  // Marks the booster as introduced (saved at once).
  void SetIntroduceBooster(ResourceID type);

 private:
  bool LevelReached(ResourceID type) const;

  PlayerProfile& _profile;
};

}  // namespace Game
