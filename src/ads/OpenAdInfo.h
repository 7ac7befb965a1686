#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/ads/FullscreenAd.h"
#include "src/ads/FullscreenAdInfo.h"
#include "src/ads/OpenAdListener.h"
#include "src/ads/SlotLink.h"

namespace Velmoth::GameOps {

// The slot of the app-open ad unit. A load disconnects the ad held before but keeps it until
// the new load answers; a show connects its four notices (closed, failed to show, opened,
// paid) and shows it. Impressions and clicks are not reported.
class OpenAdInfo : public FullscreenAdInfo {
 public:
  OpenAdInfo(sdk::MobileAds& sdk, std::string adUnitId, OpenAdListener* listener);
  ~OpenAdInfo() override;

  OpenAdListener* Listener;

  void OnLoad(const sdk::AdRequest& request, bool isMuted) override;
  void Show() override;
  // "null" when the slot holds no ad.
  std::string MediationAdapterClassName() const override;
  bool HasAd() const override;

 private:
  void OnLoadCompleted(std::shared_ptr<sdk::FullscreenAd> ad, std::optional<sdk::AdError> error);

  mutable std::mutex _adMutex;
  std::shared_ptr<sdk::FullscreenAd> OpenAdView;
  std::shared_ptr<SlotLink<OpenAdInfo>> _link;
};

}  // namespace Velmoth::GameOps
