#pragma once

#include "sdk/ads/AdTypes.h"

namespace Velmoth::GameOps {

class OpenAdInfo;

// What the app-open slot reports to the ad manager, on the thread of the network's notice.
class OpenAdListener {
 public:
  virtual ~OpenAdListener() = default;
  virtual void OnOpenAdFailedToLoad(OpenAdInfo& slot, const sdk::AdError& error) = 0;
  virtual void OnOpenAdLoaded(OpenAdInfo& slot) = 0;
  // The ad was closed.
  virtual void OnOpenAdFullScreenContent(OpenAdInfo& slot) = 0;
  virtual void OnOpenAdFailedToShow(OpenAdInfo& slot, const sdk::AdError& error) = 0;
  virtual void OnOpenAdOpening(OpenAdInfo& slot) = 0;
  virtual void OnOpenAdPaid(OpenAdInfo& slot, const sdk::AdValue& value) = 0;
};

}  // namespace Velmoth::GameOps
