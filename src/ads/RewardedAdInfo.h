#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "sdk/ads/FullscreenAd.h"
#include "src/ads/FullscreenAdInfo.h"
#include "src/ads/RewardedAdListener.h"
#include "src/ads/SlotLink.h"

namespace Velmoth::GameOps {

// The slot of the rewarded ad unit. A load destroys the ad held before; a show connects the
// ad's six notices and shows it with a reward callback, which calls OnRewardEarned on the
// network's worker when the reward is granted.
class RewardedAdInfo : public FullscreenAdInfo {
 public:
  // (ad unit id, ad network, reward type, reward amount).
  using RewardEarned =
      std::function<void(const std::string&, const std::string&, const std::string&, double)>;

  RewardedAdInfo(sdk::MobileAds& sdk, std::string adUnitId, RewardedAdListener* listener);
  ~RewardedAdInfo() override;

  RewardedAdListener* Listener;
  // Set by the manager before each show and kept by that show. Main thread; called on the
  // worker.
  void SetOnRewardEarned(RewardEarned callback);

  void OnLoad(const sdk::AdRequest& request, bool isMuted) override;
  void Show() override;
  std::string MediationAdapterClassName() const override;
  bool HasAd() const override;

 private:
  void OnLoadCompleted(std::shared_ptr<sdk::FullscreenAd> ad, std::optional<sdk::AdError> error);

  mutable std::mutex _adMutex;
  std::shared_ptr<sdk::FullscreenAd> _ad;
  RewardEarned _onRewardEarned;
  std::shared_ptr<SlotLink<RewardedAdInfo>> _link;
};

}  // namespace Velmoth::GameOps
