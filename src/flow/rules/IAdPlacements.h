#pragma once

#include <functional>
#include <string_view>

namespace Game {

// The ad placements play uses: loading ahead, the paced interstitial at a placement point
// and the rewarded ad the player chooses. The game flow implements it over the ad
// manager; play is handed it. Placement names are C::AdsConfig's. Main thread only, and
// every callback arrives on the main thread, possibly frames later.
class IAdPlacements {
 public:
  virtual ~IAdPlacements() = default;

  // Loads an interstitial ahead (with retry) when the current level has reached
  // C::AdsConfig::LevelShowAd, none is loaded and the pacing allows one.
  virtual void RequestInterstitial() = 0;
  // Loads a rewarded ad ahead (with retry) unless one is loaded.
  virtual void RequestRewardedAd() = 0;
  // The current level is at least `condition`, an interstitial is loaded and the pacing
  // interval has passed.
  virtual bool CanShownInterstitialAd(int condition) const = 0;
  // Shows the paced interstitial at `placementId` (a short loading screen first); when it
  // has closed or failed to show, `onClosed` runs once and the pacing interval restarts.
  // When the pacing does not allow one nothing is shown and `onClosed` never runs, so
  // callers ask CanShownInterstitialAd first.
  virtual void ShowInterstitial(std::string_view placementId, std::function<void()> onClosed) = 0;
  virtual bool IsRewardedAdLoaded() const = 0;
  // Shows the rewarded ad at `placementId`; when it closes `onClosed(earned)` runs once,
  // true only when the player earned the reward (false too when it failed to show).
  // Callers ask IsRewardedAdLoaded first and do nothing without one.
  virtual void ShowRewardedAd(std::string_view placementId,
                              std::function<void(bool earned)> onClosed) = 0;
  // The remaining-ads figure the watch-ad buttons show.
  virtual int GetAdRemaining() const = 0;
  // Asks for the banner after `delaySeconds` (at once for 0 or less), on the game flow's
  // own routines, so it happens even if the caller is gone by then.
  virtual void StartRequestBanner(float delaySeconds) = 0;
};

}  // namespace Game
