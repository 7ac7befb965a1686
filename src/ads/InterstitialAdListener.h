#pragma once

#include "sdk/ads/AdTypes.h"

namespace Velmoth::GameOps {

class InterstitialAdInfo;

// What an interstitial slot reports to the ad manager, on the thread of the network's notice.
// OnInterstitialAdFailedToShow ends a show the network could not start (without it the
// manager would wait for a close that never comes).
class InterstitialAdListener {
 public:
  virtual ~InterstitialAdListener() = default;
  virtual void OnInterstitialAdLoaded(InterstitialAdInfo& slot) = 0;
  virtual void OnInterstitialAdFailedToLoad(InterstitialAdInfo& slot,
                                            const sdk::AdError& error) = 0;
  virtual void OnInterstitialAdOpened(InterstitialAdInfo& slot) = 0;
  virtual void OnInterstitialAdPaid(InterstitialAdInfo& slot, const sdk::AdValue& value) = 0;
  virtual void OnInterstitialAdClosed(InterstitialAdInfo& slot) = 0;
  virtual void OnInterstitialAdImpressionRecorded(InterstitialAdInfo& slot) = 0;
  virtual void OnInterstitialAdClicked(InterstitialAdInfo& slot) = 0;
  virtual void OnInterstitialAdFailedToShow(InterstitialAdInfo& slot,
                                            const sdk::AdError& error) = 0;
};

}  // namespace Velmoth::GameOps
