/*
 * Logs each show request at debug level and draws nothing; only the rewarded call answers its
 * caller, before it returns.
 */
#include "app/AbsentAdPlacements.h"

#include "engine/core/Log.h"

namespace Game {

void AbsentAdPlacements::ShowInterstitial(std::string_view placementId, std::function<void()>) {
  engine::Log::Debug("Ads: no interstitial at '{}': this build shows no ads", placementId);
}

void AbsentAdPlacements::ShowRewardedAd(std::string_view placementId,
                                        std::function<void(bool earned)> onClosed) {
  engine::Log::Debug("Ads: no rewarded ad at '{}': this build shows no ads", placementId);
  // An empty callback is allowed; calling one would throw std::bad_function_call.
  if (onClosed) onClosed(false);
}

}  // namespace Game
