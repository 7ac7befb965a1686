/*
 * Loads, holds and shows the rewarded ad of one ad unit and hands the earned reward to a callback.
 * Load results and show notices go to Listener, after a base-class step where there is one, while
 * the reward takes its own path from ad->Show to the callback stored by SetOnRewardEarned.
 * _adMutex guards both _ad and _onRewardEarned, and the network's callbacks reach the slot through
 * a weak _link that the destructor clears.
 */
#include "src/ads/RewardedAdInfo.h"

#include "sdk/ads/MobileAds.h"

namespace Velmoth::GameOps {

RewardedAdInfo::RewardedAdInfo(sdk::MobileAds& sdk, std::string adUnitId,
                               RewardedAdListener* listener)
    : FullscreenAdInfo(sdk, std::move(adUnitId)),
      Listener(listener),
      _link(std::make_shared<SlotLink<RewardedAdInfo>>(this)) {}

RewardedAdInfo::~RewardedAdInfo() {
  // Once Clear returns, no callback is running on this slot and none can start, so the members can
  // go. Locking _adMutex first could deadlock with a callback that wants it.
  _link->Clear();
  std::lock_guard lock(_adMutex);
  if (_ad) _ad->ClearHandlers();
}

// Affects only shows that have yet to copy the callback; a running show keeps the one it took.
void RewardedAdInfo::SetOnRewardEarned(RewardEarned callback) {
  std::lock_guard lock(_adMutex);
  _onRewardEarned = std::move(callback);
}

void RewardedAdInfo::OnLoad(const sdk::AdRequest& request, bool) {
  {
    std::lock_guard lock(_adMutex);
    if (_ad) {
      // The pointer is dropped as well, so HasAd is false until the load brings a new ad.
      _ad->ClearHandlers();
      _ad->Destroy();
      _ad.reset();
    }
  }
  std::weak_ptr<SlotLink<RewardedAdInfo>> weak = _link;
  _sdk.LoadRewardedAd(
      AdUnitId(), request,
      [weak](std::shared_ptr<sdk::FullscreenAd> ad, std::optional<sdk::AdError> error) {
        if (auto link = weak.lock())
          link->Call(
              [&](RewardedAdInfo& slot) { slot.OnLoadCompleted(std::move(ad), std::move(error)); });
      });
}

void RewardedAdInfo::OnLoadCompleted(std::shared_ptr<sdk::FullscreenAd> ad,
                                     std::optional<sdk::AdError> error) {
  // The lines after this branch read *error, which is set whenever the branch is not taken.
  if (ad || !error) {
    {
      std::lock_guard lock(_adMutex);
      _ad = std::move(ad);
    }
    OnFullscreenAdLoaded();
    if (Listener) Listener->OnRewardedAdLoaded(*this);
    return;
  }
  OnFullscreenAdFailedToLoad(*error);
  if (Listener) Listener->OnRewardedAdFailedToLoad(*this, *error);
}

bool RewardedAdInfo::HasAd() const {
  std::lock_guard lock(_adMutex);
  return _ad != nullptr;
}

void RewardedAdInfo::Show() {
  std::shared_ptr<sdk::FullscreenAd> ad;
  {
    std::lock_guard lock(_adMutex);
    // With a copy the SDK is called without _adMutex held, so a notice that asks HasAd or
    // MediationAdapterClassName does not block on this method.
    ad = _ad;
  }
  if (!ad) return;
  std::weak_ptr<SlotLink<RewardedAdInfo>> weak = _link;
  auto on = [weak](auto react) {
    return [weak, react](auto&&... args) {
      if (auto link = weak.lock()) link->Call([&](RewardedAdInfo& slot) { react(slot, args...); });
    };
  };
  sdk::FullscreenAd::Handlers h;
  h.OnAdFullScreenContentOpened = on([](RewardedAdInfo& s) {
    s.OnFullscreenAdOpened();
    if (s.Listener) s.Listener->OnRewardedAdOpening(s);
  });
  h.OnAdFullScreenContentClosed = on([](RewardedAdInfo& s) {
    s.OnFullscreenAdClosed();
    if (s.Listener) s.Listener->OnRewardedAdClosed(s);
  });
  h.OnAdFullScreenContentFailed = on([](RewardedAdInfo& s, const sdk::AdError& e) {
    if (s.Listener) s.Listener->OnRewardedAdFailedToShow(s, e);
  });
  h.OnAdPaid = on([](RewardedAdInfo& s, const sdk::AdValue& v) {
    s.OnFullscreenAdPaid(v);
    if (s.Listener) s.Listener->OnRewardedAdPaid(s, v);
  });
  h.OnAdImpressionRecorded = on([](RewardedAdInfo& s) {
    s.OnFullscreenAdImpressionRecorded();
    if (s.Listener) s.Listener->OnRewardedAdImpressionRecorded(s);
  });
  h.OnAdClicked = on([](RewardedAdInfo& s) {
    s.OnFullscreenAdClicked();
    if (s.Listener) s.Listener->OnRewardedAdClicked(s);
  });
  ad->SetHandlers(std::move(h));
  // The reward goes to the callback of this show: a reward the network sends late for an
  // earlier ad never reaches a later show.
  RewardEarned callback;
  {
    std::lock_guard lock(_adMutex);
    callback = _onRewardEarned;
  }
  BeginShow();
  ad->Show([weak, callback](const sdk::Reward& reward) {
    if (auto link = weak.lock())
      link->Call([&](RewardedAdInfo& slot) {
        // Runs under the link's lock, so the slot outlives the call. The unit and network are read
        // when the reward arrives, not when the show begins.
        if (callback) callback(slot.AdUnitId(), slot.AdNetwork(), reward.Type, reward.Amount);
      });
  });
}

std::string RewardedAdInfo::MediationAdapterClassName() const {
  std::lock_guard lock(_adMutex);
  return _ad ? _ad->GetResponseInfo().MediationAdapterClassName : std::string();
}

}  // namespace Velmoth::GameOps
