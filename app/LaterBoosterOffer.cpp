/*
 * Answers a request for boosters with a log line, then runs the callback, if set, before
 * returning.
 */
#include "app/LaterBoosterOffer.h"

#include "engine/core/Log.h"

namespace Game {

void LaterBoosterOffer::ShowNotEnoughBooster(ResourceID type, std::function<void()> onComplete) {
  engine::Log::Info("No {} boosters left: the booster offer (shop) comes in a later version",
                    ToString(type));
  if (onComplete) onComplete();
}

}  // namespace Game
