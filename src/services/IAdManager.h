#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "src/services/PollFullscreenAdErrorCode.h"

namespace Velmoth::GameOps {

class IAdEventsListener;

// What the game asks of the ad manager, the only object that talks to the ad network, in
// the manager's slot order. Main thread, except where a callback says otherwise.
//
// Callback promises the game builds on:
// - a show's done/closed callback comes exactly once, on the main thread, when the ad has
//   closed or could not be shown (false at once, on the caller's thread, when nothing was
//   loaded);
// - a rewarded show's reward callback comes before the closed callback when a reward is
//   earned, on the thread of the network's reward notice: record it there, act on it in
//   the closed callback.
class IAdManager {
 public:
  using Done = std::function<void(bool result)>;
  using RewardEarned = std::function<void(const std::string& rewardType, double amount)>;
  using LoadWaitDone = std::function<void(bool loaded, PollFullscreenAdErrorCode code)>;

  virtual ~IAdManager() = default;

  virtual IAdEventsListener* AdEventsListener() const = 0;
  virtual void SetAdEventsListener(IAdEventsListener* listener) = 0;
  virtual void CleanUp() = 0;
  virtual int InterstitialInterval() const = 0;
  virtual void SetInterstitialInterval(int seconds) = 0;
  virtual bool IsPlayingFullscreenlAds() const = 0;
  virtual const std::string& InterstitialAdId() const = 0;
  virtual bool IsInterstitialAdLoaded() const = 0;
  virtual bool IsInterstitialAdFailedToLoad() const = 0;

  // Banner.
  virtual const std::string& BannerAdId() const = 0;
  virtual const std::string& BannerPlacementId() const = 0;
  virtual void SetBannerPlacementId(const std::string& placementId) = 0;
  virtual bool IsPaddingBannerSupported() const = 0;
  virtual bool IsUsingAdaptiveBanner() const = 0;
  virtual int PaddingBannerY() const = 0;
  virtual int PaddingBannerX() const = 0;
  virtual bool IsBannerAdActive() const = 0;
  // The banner's top-left corner in screen pixels, origin at the screen's bottom-left.
  virtual engine::Vector2 BannerPositionInPixels() const = 0;
  virtual engine::ListenerId SubscribeBannerDidUpdateConfigs(std::function<void()> listener) = 0;
  virtual void UnsubscribeBannerDidUpdateConfigs(engine::ListenerId id) = 0;

  virtual void SetTestDevices(const std::vector<std::string>& deviceIds) = 0;

  virtual void RequestBanner() = 0;
  virtual void ActiveBannerAd() = 0;
  virtual void DeactiveBannerAd() = 0;
  virtual void RefreshBannerConfigs(int paddingX, int paddingY, bool adaptive) = 0;
  virtual void SetSafeTopAdaptiveBanner(float screenY) = 0;

  // The default interstitial.
  virtual void RefreshInterstitialConfigs(const std::string& adUnitId) = 0;
  virtual void RequestInterstitial(bool autoRetry) = 0;
  virtual void ShowInterstitial(const std::string& placementId, Done cb, bool autoPreload) = 0;
  virtual engine::Routine WaitForInterstitialAdLoadedAndCallback(LoadWaitDone cb,
                                                                 float timeout) = 0;
  virtual void AskToReloadMutedInterstitialAd() = 0;

  // Interstitials of other ad units (the app-open interstitial at boot).
  virtual bool IsInterstitialAdReady(const std::string& adUnitId) const = 0;
  virtual void RequestInterstitial(const std::string& adUnitId, bool autoRetry) = 0;
  virtual void ShowInterstitialAd(const std::string& adUnitId, const std::string& placementId,
                                  Done cb, bool autoPreload) = 0;
  virtual bool CheckInterstitialAdFailedToLoad(const std::string& adUnitId) const = 0;
  virtual bool CheckInterstitialAdLoaded(const std::string& adUnitId) const = 0;
  virtual engine::Routine WaitForInterstitialAdLoadedAndCallback(const std::string& adUnitId,
                                                                 LoadWaitDone cb,
                                                                 float timeout) = 0;
  virtual void AskToReloadMutedInterstitialAd(const std::string& adUnitId) = 0;

  // Rewarded.
  virtual void RefreshRewardedConfigs(const std::string& adUnitId) = 0;
  virtual void RequestRewardedAd(bool autoRetry) = 0;
  virtual void ShowRewardedAd(const std::string& placementId, RewardEarned rewardCb,
                              Done closedCb, bool autoPreload) = 0;
  virtual bool IsRewardedAdLoaded() const = 0;
  virtual engine::Routine WaitForRewardedAdLoadedAndCallback(const std::string& adUnitId,
                                                             LoadWaitDone cb,
                                                             float timeout) = 0;

  // App-open.
  virtual void RefreshOpenAdConfigs(const std::string& adUnitId) = 0;
  virtual bool IsOpenAdLoaded() const = 0;
  virtual void RequestOpenAd(bool autoRetry) = 0;
  virtual void ShowOpenAd(const std::string& placementId, Done cb, bool autoPreload) = 0;
};

}  // namespace Velmoth::GameOps
