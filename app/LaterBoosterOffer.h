#pragma once

#include <functional>

#include "src/flow/rules/IBoosterOffer.h"

namespace Game {

// The booster offer of a game built before the shop: it says in one log line that the
// offer comes later and completes at once, buying nothing, so play resumes as after a
// closed offer. Main thread only.
class LaterBoosterOffer : public IBoosterOffer {
 public:
  void ShowNotEnoughBooster(ResourceID type, std::function<void()> onComplete) override;
};

}  // namespace Game
