/*
 * Loads, holds and shows the app-open ad of one ad unit, asking for portrait orientation. A load
 * only cuts the held ad's handlers; the ad itself stays in OpenAdView until a successful answer
 * replaces it. Callbacks find the slot through a weak _link and tell the base class before
 * Listener, except for a failed show, which goes to Listener alone.
 */
#include "src/ads/OpenAdInfo.h"

#include "sdk/ads/MobileAds.h"

namespace Velmoth::GameOps {

OpenAdInfo::OpenAdInfo(sdk::MobileAds& sdk, std::string adUnitId, OpenAdListener* listener)
    : FullscreenAdInfo(sdk, std::move(adUnitId)),
      Listener(listener),
      _link(std::make_shared<SlotLink<OpenAdInfo>>(this)) {}

OpenAdInfo::~OpenAdInfo() {
  // Waits for a callback in progress, so it must come before _adMutex is locked, which that
  // callback may want.
  _link->Clear();
  std::lock_guard lock(_adMutex);
  if (OpenAdView) OpenAdView->ClearHandlers();
}

void OpenAdInfo::OnLoad(const sdk::AdRequest& request, bool) {
  {
    std::lock_guard lock(_adMutex);
    if (OpenAdView) OpenAdView->ClearHandlers();
  }
  std::weak_ptr<SlotLink<OpenAdInfo>> weak = _link;
  _sdk.LoadAppOpenAd(
      AdUnitId(), sdk::ScreenOrientation::Portrait, request,
      [weak](std::shared_ptr<sdk::FullscreenAd> ad, std::optional<sdk::AdError> error) {
        if (auto link = weak.lock())
          link->Call(
              [&](OpenAdInfo& slot) { slot.OnLoadCompleted(std::move(ad), std::move(error)); });
      });
}

void OpenAdInfo::OnLoadCompleted(std::shared_ptr<sdk::FullscreenAd> ad,
                                 std::optional<sdk::AdError> error) {
  // Past this branch the error is known to be set. A failed load leaves OpenAdView as it was.
  if (ad || !error) {
    {
      std::lock_guard lock(_adMutex);
      OpenAdView = std::move(ad);
    }
    OnFullscreenAdLoaded();
    if (Listener) Listener->OnOpenAdLoaded(*this);
    return;
  }
  OnFullscreenAdFailedToLoad(*error);
  if (Listener) Listener->OnOpenAdFailedToLoad(*this, *error);
}

bool OpenAdInfo::HasAd() const {
  std::lock_guard lock(_adMutex);
  return OpenAdView != nullptr;
}

void OpenAdInfo::Show() {
  std::shared_ptr<sdk::FullscreenAd> ad;
  {
    std::lock_guard lock(_adMutex);
    ad = OpenAdView;
  }
  if (!ad) return;
  std::weak_ptr<SlotLink<OpenAdInfo>> weak = _link;
  // Wraps a reaction so that it gets the slot first and the notice's own arguments after it; one
  // wrapper thus serves notices with and without an argument.
  auto on = [weak](auto react) {
    return [weak, react](auto&&... args) {
      if (auto link = weak.lock()) link->Call([&](OpenAdInfo& slot) { react(slot, args...); });
    };
  };
  sdk::FullscreenAd::Handlers h;
  h.OnAdFullScreenContentClosed = on([](OpenAdInfo& s) {
    s.OnFullscreenAdClosed();
    if (s.Listener) s.Listener->OnOpenAdFullScreenContent(s);
  });
  h.OnAdFullScreenContentFailed = on([](OpenAdInfo& s, const sdk::AdError& e) {
    if (s.Listener) s.Listener->OnOpenAdFailedToShow(s, e);
  });
  h.OnAdFullScreenContentOpened = on([](OpenAdInfo& s) {
    s.OnFullscreenAdOpened();
    if (s.Listener) s.Listener->OnOpenAdOpening(s);
  });
  h.OnAdPaid = on([](OpenAdInfo& s, const sdk::AdValue& v) {
    s.OnFullscreenAdPaid(v);
    if (s.Listener) s.Listener->OnOpenAdPaid(s, v);
  });
  // Set anew on each show, which also reconnects an ad whose handlers an earlier OnLoad had
  // cleared.
  ad->SetHandlers(std::move(h));
  BeginShow();
  ad->Show();
}

std::string OpenAdInfo::MediationAdapterClassName() const {
  std::lock_guard lock(_adMutex);
  return OpenAdView ? OpenAdView->GetResponseInfo().MediationAdapterClassName : "null";
}

}  // namespace Velmoth::GameOps
