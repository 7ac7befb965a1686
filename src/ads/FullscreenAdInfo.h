#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/routine/Routine.h"
#include "sdk/ads/AdTypes.h"
#include "src/ads/FullscreenAdState.h"

namespace sdk {
class MobileAds;
}

namespace Velmoth::GameOps {

// The state of one full-screen ad unit of the ad network: whether an ad is loading, failed,
// ready or used, how many loads failed in a row, and the ad the network returned. The ad
// manager starts loads and shows; the slot turns the network's notices for its ad into
// state changes and reports each to its listener (the manager). It knows nothing of
// placements, analytics or retries.
//
// Threads: loads, shows and the re-keying of AdUnitId on the main thread; notices arrive on
// the network's worker and change the atomic fields there. The texts are read under a lock,
// as notices read them on the worker.
class FullscreenAdInfo {
 public:
  FullscreenAdInfo(sdk::MobileAds& sdk, std::string adUnitId);
  virtual ~FullscreenAdInfo() = default;
  FullscreenAdInfo(const FullscreenAdInfo&) = delete;
  FullscreenAdInfo& operator=(const FullscreenAdInfo&) = delete;

  std::string AdUnitId() const;
  // The id without a copy, for the main thread, which is its only writer.
  const std::string& AdUnitIdOnMainThread() const { return _adUnitId; }
  void SetAdUnitId(std::string id);
  // The placement given to the last show.
  std::string AdPlacement() const;
  void SetAdPlacement(std::string placement);
  // The adapter that served the ad last shown, taken when it was shown.
  std::string AdNetwork() const;
  void SetAdNetwork(std::string network);

  std::atomic<FullscreenAdState> AdState{FullscreenAdState::Null};
  // The manager's load routine while one is pending. Main thread.
  engine::RoutineHandle RequestAdRoutine;
  // Unix seconds (UTC) until which a new load waits for the revenue notice of the ad last
  // shown; 0: no wait.
  std::atomic<int64_t> WaitForAdPaidEventExpiredAt{0};
  // The current or last load asked for a muted ad. Main thread.
  bool LoadedAdWithMutedSound = false;
  std::atomic<bool> AutoRetry{false};
  // Failed loads in a row.
  std::atomic<int> RetryAttempt{0};

  // Clears the revenue wait, enters Loading, records `isMuted` and asks the network.
  void Load(const sdk::AdRequest& request, bool isMuted);
  virtual void OnLoad(const sdk::AdRequest& request, bool isMuted) = 0;
  // Shows the loaded ad; nothing when the slot holds none.
  virtual void Show() = 0;
  virtual std::string MediationAdapterClassName() const = 0;
  // Whether the slot holds an ad object of the network.
  virtual bool HasAd() const = 0;

  // One show is open from Show until its close (or failed show, or the manager giving up on
  // it); the first of those ends it and the rest are duplicates. True for the first.
  bool EndShow() { return _showOpen.exchange(false); }
  bool IsShowOpen() const { return _showOpen; }

 protected:
  void BeginShow() { _showOpen = true; }
  // The base reactions to the network's notices.
  void OnFullscreenAdLoaded();
  void OnFullscreenAdFailedToLoad(const sdk::AdError& error);
  void OnFullscreenAdOpened();
  void OnFullscreenAdPaid(const sdk::AdValue& value);
  void OnFullscreenAdImpressionRecorded() {}
  void OnFullscreenAdClicked() {}
  void OnFullscreenAdClosed() {}

  sdk::MobileAds& _sdk;

 private:
  mutable std::mutex _textMutex;
  std::string _adUnitId;
  std::string _adPlacement;
  std::string _adNetwork;
  std::atomic<bool> _showOpen{false};
};

}  // namespace Velmoth::GameOps
