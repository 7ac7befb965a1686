#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/ads/FullscreenAd.h"
#include "src/ads/FullscreenAdInfo.h"
#include "src/ads/InterstitialAdListener.h"
#include "src/ads/SlotLink.h"

namespace Velmoth::GameOps {

// The slot of one interstitial ad unit. A load destroys the ad held before; a show connects
// the ad's notices (the failed-to-show notice among them) and shows it.
class InterstitialAdInfo : public FullscreenAdInfo {
 public:
  InterstitialAdInfo(sdk::MobileAds& sdk, std::string adUnitId, InterstitialAdListener* listener);
  ~InterstitialAdInfo() override;

  InterstitialAdListener* Listener;

  void OnLoad(const sdk::AdRequest& request, bool isMuted) override;
  void Show() override;
  std::string MediationAdapterClassName() const override;
  bool HasAd() const override;

 private:
  void OnLoadCompleted(std::shared_ptr<sdk::FullscreenAd> ad, std::optional<sdk::AdError> error);

  mutable std::mutex _adMutex;
  std::shared_ptr<sdk::FullscreenAd> _ad;
  std::shared_ptr<SlotLink<InterstitialAdInfo>> _link;
};

}  // namespace Velmoth::GameOps
