#pragma once

#include <functional>
#include <string_view>

#include "src/flow/rules/IAdPlacements.h"

namespace Game {

// The ad placements of a game built without an ad network: nothing is ever loaded or
// shown. No interstitial is allowed, no rewarded ad is loaded, the remaining-ads figure is
// 0 and no banner comes, so play goes on as it does when no ad is available. A rewarded ad
// asked for all the same reports at once that it paid nothing. Main thread only.
class AbsentAdPlacements : public IAdPlacements {
 public:
  void RequestInterstitial() override {}
  void RequestRewardedAd() override {}
  bool CanShownInterstitialAd(int) const override { return false; }
  // Never allowed, so never shown: `onClosed` does not run (the interface's rule for a
  // placement the pacing refuses).
  void ShowInterstitial(std::string_view placementId, std::function<void()> onClosed) override;
  bool IsRewardedAdLoaded() const override { return false; }
  void ShowRewardedAd(std::string_view placementId,
                      std::function<void(bool earned)> onClosed) override;
  int GetAdRemaining() const override { return 0; }
  void StartRequestBanner(float) override {}
};

}  // namespace Game
