/*
 * Loads, holds and shows one interstitial ad, passing the network's answers to the base class and
 * then to Listener. The network's callbacks hold only a weak reference to _link and reach the slot
 * through it, so those that come after the slot's end do nothing. _adMutex guards _ad; Show works
 * on its own copy of the pointer and calls the SDK without the lock.
 */
#include "src/ads/InterstitialAdInfo.h"

#include "sdk/ads/MobileAds.h"

namespace Velmoth::GameOps {

InterstitialAdInfo::InterstitialAdInfo(sdk::MobileAds& sdk, std::string adUnitId,
                                       InterstitialAdListener* listener)
    : FullscreenAdInfo(sdk, std::move(adUnitId)),
      Listener(listener),
      _link(std::make_shared<SlotLink<InterstitialAdInfo>>(this)) {}

InterstitialAdInfo::~InterstitialAdInfo() {
  // The link is cleared before _adMutex is taken: Clear waits for a running callback, and that
  // callback may itself need _adMutex to finish.
  _link->Clear();
  std::lock_guard lock(_adMutex);
  if (_ad) _ad->ClearHandlers();
}

void InterstitialAdInfo::OnLoad(const sdk::AdRequest& request, bool) {
  {
    std::lock_guard lock(_adMutex);
    if (_ad) {
      // Handlers go first, so a notice raised while the ad is being destroyed does not reach the
      // slot.
      _ad->ClearHandlers();
      _ad->Destroy();
      _ad.reset();
    }
  }
  std::weak_ptr<SlotLink<InterstitialAdInfo>> weak = _link;
  _sdk.LoadInterstitialAd(
      AdUnitId(), request,
      [weak](std::shared_ptr<sdk::FullscreenAd> ad, std::optional<sdk::AdError> error) {
        if (auto link = weak.lock())
          link->Call([&](InterstitialAdInfo& slot) {
            slot.OnLoadCompleted(std::move(ad), std::move(error));
          });
      });
}

void InterstitialAdInfo::OnLoadCompleted(std::shared_ptr<sdk::FullscreenAd> ad,
                                         std::optional<sdk::AdError> error) {
  // Only a missing ad together with an error is a failure, so *error is read only when it is set.
  if (!ad && error) {
    OnFullscreenAdFailedToLoad(*error);
    if (Listener) Listener->OnInterstitialAdFailedToLoad(*this, *error);
    return;
  }
  {
    std::lock_guard lock(_adMutex);
    _ad = std::move(ad);
  }
  OnFullscreenAdLoaded();
  if (Listener) Listener->OnInterstitialAdLoaded(*this);
}

bool InterstitialAdInfo::HasAd() const {
  std::lock_guard lock(_adMutex);
  return _ad != nullptr;
}

void InterstitialAdInfo::Show() {
  std::shared_ptr<sdk::FullscreenAd> ad;
  {
    std::lock_guard lock(_adMutex);
    // The copy keeps the ad alive through the show even if a load resets _ad meanwhile.
    ad = _ad;
  }
  if (!ad) return;
  std::weak_ptr<SlotLink<InterstitialAdInfo>> weak = _link;
  auto on = [weak](auto react) {
    return [weak, react](auto&&... args) {
      if (auto link = weak.lock())
        link->Call([&](InterstitialAdInfo& slot) { react(slot, args...); });
    };
  };
  sdk::FullscreenAd::Handlers h;
  h.OnAdFullScreenContentOpened = on([](InterstitialAdInfo& s) {
    s.OnFullscreenAdOpened();
    if (s.Listener) s.Listener->OnInterstitialAdOpened(s);
  });
  h.OnAdFullScreenContentClosed = on([](InterstitialAdInfo& s) {
    s.OnFullscreenAdClosed();
    if (s.Listener) s.Listener->OnInterstitialAdClosed(s);
  });
  // Unlike the other notices, this one runs no step of the base class; only the listener hears of
  // it.
  h.OnAdFullScreenContentFailed = on([](InterstitialAdInfo& s, const sdk::AdError& e) {
    if (s.Listener) s.Listener->OnInterstitialAdFailedToShow(s, e);
  });
  h.OnAdPaid = on([](InterstitialAdInfo& s, const sdk::AdValue& v) {
    s.OnFullscreenAdPaid(v);
    if (s.Listener) s.Listener->OnInterstitialAdPaid(s, v);
  });
  h.OnAdImpressionRecorded = on([](InterstitialAdInfo& s) {
    s.OnFullscreenAdImpressionRecorded();
    if (s.Listener) s.Listener->OnInterstitialAdImpressionRecorded(s);
  });
  h.OnAdClicked = on([](InterstitialAdInfo& s) {
    s.OnFullscreenAdClicked();
    if (s.Listener) s.Listener->OnInterstitialAdClicked(s);
  });
  // Connected before the show starts, so that an early notice is not missed.
  ad->SetHandlers(std::move(h));
  BeginShow();
  ad->Show();
}

std::string InterstitialAdInfo::MediationAdapterClassName() const {
  std::lock_guard lock(_adMutex);
  return _ad ? _ad->GetResponseInfo().MediationAdapterClassName : std::string();
}

}  // namespace Velmoth::GameOps
