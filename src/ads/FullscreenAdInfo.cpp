/*
 * Tracks one ad unit's state: a load enters Loading, the network's notices move it to Loaded or
 * LoadFailed, and opening the ad makes it Used. One mutex guards all three texts, whose getters
 * return copies.
 */
#include "src/ads/FullscreenAdInfo.h"

namespace Velmoth::GameOps {

FullscreenAdInfo::FullscreenAdInfo(sdk::MobileAds& sdk, std::string adUnitId)
    : _sdk(sdk), _adUnitId(std::move(adUnitId)) {}

std::string FullscreenAdInfo::AdUnitId() const {
  std::lock_guard lock(_textMutex);
  return _adUnitId;
}
void FullscreenAdInfo::SetAdUnitId(std::string id) {
  std::lock_guard lock(_textMutex);
  _adUnitId = std::move(id);
}
std::string FullscreenAdInfo::AdPlacement() const {
  std::lock_guard lock(_textMutex);
  return _adPlacement;
}
void FullscreenAdInfo::SetAdPlacement(std::string placement) {
  std::lock_guard lock(_textMutex);
  _adPlacement = std::move(placement);
}
std::string FullscreenAdInfo::AdNetwork() const {
  std::lock_guard lock(_textMutex);
  return _adNetwork;
}
void FullscreenAdInfo::SetAdNetwork(std::string network) {
  std::lock_guard lock(_textMutex);
  _adNetwork = std::move(network);
}

void FullscreenAdInfo::Load(const sdk::AdRequest& request, bool isMuted) {
  WaitForAdPaidEventExpiredAt = 0;
  AdState = FullscreenAdState::Loading;
  LoadedAdWithMutedSound = isMuted;
  // Comes last because a notice may arrive on the worker as soon as the network is asked; setting
  // Loading afterwards could overwrite its result.
  OnLoad(request, isMuted);
}

void FullscreenAdInfo::OnFullscreenAdLoaded() {
  RetryAttempt = 0;
  AdState = FullscreenAdState::Loaded;
}

void FullscreenAdInfo::OnFullscreenAdFailedToLoad(const sdk::AdError&) {
  AdState = FullscreenAdState::LoadFailed;
  // Two failures and then a success take the count through 1, 2 and back to 0.
  RetryAttempt += 1;
}

void FullscreenAdInfo::OnFullscreenAdOpened() {
  AdState = FullscreenAdState::Used;
}

void FullscreenAdInfo::OnFullscreenAdPaid(const sdk::AdValue&) {
  // The revenue notice has come, so the next load need not wait for the expiry time.
  WaitForAdPaidEventExpiredAt = 0;
}

}  // namespace Velmoth::GameOps
