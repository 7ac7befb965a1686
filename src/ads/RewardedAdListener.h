#pragma once

#include "sdk/ads/AdTypes.h"

namespace Velmoth::GameOps {

class RewardedAdInfo;

// What the rewarded slot reports to the ad manager, on the thread of the network's notice.
class RewardedAdListener {
 public:
  virtual ~RewardedAdListener() = default;
  virtual void OnRewardedAdLoaded(RewardedAdInfo& slot) = 0;
  virtual void OnRewardedAdFailedToLoad(RewardedAdInfo& slot, const sdk::AdError& error) = 0;
  virtual void OnRewardedAdOpening(RewardedAdInfo& slot) = 0;
  virtual void OnRewardedAdFailedToShow(RewardedAdInfo& slot, const sdk::AdError& error) = 0;
  virtual void OnRewardedAdPaid(RewardedAdInfo& slot, const sdk::AdValue& value) = 0;
  virtual void OnRewardedAdImpressionRecorded(RewardedAdInfo& slot) = 0;
  virtual void OnRewardedAdClicked(RewardedAdInfo& slot) = 0;
  virtual void OnRewardedAdClosed(RewardedAdInfo& slot) = 0;
};

}  // namespace Velmoth::GameOps
