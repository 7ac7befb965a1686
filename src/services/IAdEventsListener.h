#pragma once

#include <cstdint>
#include <string>

namespace Velmoth::GameOps {

// The ad manager's notices to the app host, in the host's slot order. Identifiers, networks,
// placements and currency codes are texts; `value` is an amount in micro-units of the
// currency, `precision` the ad network's code, an estimated value is in US dollars. The ad
// manager may call from any thread: the host runs the analytics reports on the main thread.
class IAdEventsListener {
 public:
  using Text = const std::string&;

  virtual ~IAdEventsListener() = default;

  virtual void OnOpenAdStartLoading(Text adUnitId) = 0;
  virtual void OnOpenAdLoaded(Text adUnitId, Text adNetwork) = 0;
  virtual void OnOpenAdFailedToLoad(Text adUnitId, Text adNetwork) = 0;
  virtual void OnOpenAdFailedToShow(Text placementId, Text adUnitId, Text adNetwork) = 0;
  virtual void OnOpenAdShow(Text placementId, Text adUnitId, Text adNetwork) = 0;
  virtual void OnOpenAdClosed(Text placementId, Text adUnitId) = 0;
  virtual void OnOpenAdPaid(Text placement, Text adUnitId, Text adNetwork, int64_t value,
                            Text currencyCode, int32_t precision) = 0;
  virtual void OnBannerAdRefresh(Text placement, Text adUnitId, Text adNetwork,
                                 double estimatedValue) = 0;
  virtual void OnBannerAdFailedToLoad(Text adUnitId, Text errorMessage) = 0;
  virtual void OnBannerAdClicked(Text placement, Text adUnitId, Text adNetwork) = 0;
  virtual void OnBannerAdPaid(Text placement, Text adUnitId, Text adNetwork, int64_t value,
                              Text currencyCode, int32_t precision) = 0;
  virtual void OnInterstitialAdStartLoading(Text adUnitId) = 0;
  virtual void OnInterstitialAdLoaded(Text adUnitId, Text adNetwork) = 0;
  virtual void OnInterstitialAdImpression(Text placementId, Text adUnitId, Text adNetwork,
                                          double estimatedValue) = 0;
  virtual void OnInterstitialAdClosed(Text placementId, Text adUnitId) = 0;
  virtual void OnInterstitialAdFailedToLoad(Text adUnitId, Text errorMessage) = 0;
  virtual void OnInterstitialAdClicked(Text placementId, Text adUnitId, Text adNetwork) = 0;
  virtual void OnInterstitialAdPaid(Text placementId, Text adUnitId, Text adNetwork, int64_t value,
                                    Text currencyCode, int32_t precision) = 0;
  virtual void OnRewardedAdStartLoading(Text adUnitId) = 0;
  virtual void OnRewardedAdLoaded(Text adUnitId, Text adNetwork) = 0;
  virtual void OnRewardedAdShow(Text placementId, Text adUnitId, Text adNetwork) = 0;
  virtual void OnRewardedAdClosed(Text placementId, Text adUnitId) = 0;
  virtual void OnRewardedAdImpression(Text placementId, Text adUnitId, Text adNetwork,
                                      double estimatedValue) = 0;
  virtual void OnRewardedAdFailedToLoad(Text adUnitId, Text errorMessage) = 0;
  virtual void OnRewardedAdFailedToShow(Text placementId, Text adUnitId, Text adNetwork) = 0;
  virtual void OnRewardedAdPaid(Text placementId, Text adUnitId, Text adNetwork, int64_t value,
                                Text currencyCode, int32_t precision) = 0;
  virtual void OnRewardedAdClicked(Text placementId, Text adUnitId, Text adNetwork) = 0;
  // The request hooks take the ad network SDK's request builder, which the ad manager
  // passes through untouched.
  virtual void BuildInterstitialAdRequest(void* builder, bool isMuted) = 0;
  virtual void BuildBannerAdRequest(void* builder) = 0;
  virtual void BuildRewardedAdRequest(void* builder, bool isMuted) = 0;
};

// Decides muting and app input while a full-screen ad shows; the game sets none.
class IFullscreenAdDelegate {
 public:
  virtual ~IFullscreenAdDelegate() = default;
  virtual bool ShouldMuteVideoAd() = 0;
  virtual void FullscreenAdSetAppInputActive(bool active) = 0;
};

}  // namespace Velmoth::GameOps
