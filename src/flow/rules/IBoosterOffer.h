#pragma once

#include <functional>

#include "src/core/ResourceID.h"

namespace Game {

// The offer shown when the player uses a booster whose stock is below 1: buy it for
// coins, or earn coins with a rewarded ad. The game flow implements it with the purchase
// screen; play is handed it. Main thread only.
class IBoosterOffer {
 public:
  virtual ~IBoosterOffer() = default;

  // Shows the offer for `type`. `onComplete` runs once when the offer is done: closed,
  // bought, or refused for too few coins. A purchase adds the boosters to the profile
  // and broadcasts the booster change after `onComplete` has run, so play learns the new
  // stock as a profile listener, not from the callback.
  virtual void ShowNotEnoughBooster(ResourceID type, std::function<void()> onComplete) = 0;
};

}  // namespace Game
