#pragma once

#include "src/core/ResourceID.h"

namespace Game {

// Told of coin and booster changes when the flow that made them calls the profile's
// broadcasts (changing a value tells nobody by itself). Screens showing coins or booster
// counts register while they are set up and remove themselves when removed.
class IProfileListener {
 public:
  virtual ~IProfileListener() = default;
  virtual void OnCoinChanged(int newCoin) = 0;
  virtual void OnBoosterChanged(ResourceID type, int newCount) = 0;
};

}  // namespace Game
