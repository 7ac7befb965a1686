#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/ads/AdTypes.h"

namespace sdk {

class AdNetwork;

// One loaded full-screen ad of the network (interstitial, rewarded or app-open), shown at
// most once. Its notices come on the network's worker thread, to the handlers connected at
// the time of the notice; a notice with no handler connected is lost, as on a device.
//
// A show plays the scripted (or configured) outcome: with a surface, a watch is the panel in
// the window, whose countdown end grants a rewarded ad's reward and whose close button closes
// it; headless, the outcome runs on the network's timers. Every show and notice is a record
// in the SDK log. Show, Destroy and the handlers from any thread.
class FullscreenAd : public std::enable_shared_from_this<FullscreenAd> {
 public:
  struct Handlers {
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
    std::function<void(const AdValue&)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
  };
  using RewardCallback = std::function<void(const Reward&)>;

  FullscreenAd(std::weak_ptr<AdNetwork> network, AdFormat format, std::string adUnitId,
               std::string adapter);

  void SetHandlers(Handlers handlers);
  void ClearHandlers();

  // Interstitial and app-open ads.
  void Show() { Show(nullptr); }
  // A rewarded ad: `onUserEarnedReward` runs on the worker when the reward is granted.
  void Show(RewardCallback onUserEarnedReward);
  // Frees the ad; a later show fails to show.
  void Destroy();
  // The player taps the ad while it shows: the clicked notice.
  void Click();
  // A close or a reward notice now, whatever the show's outcome, as a network may send
  // them late or twice; for tests.
  void ScriptedClose();
  void ScriptedReward();

  ResponseInfo GetResponseInfo() const { return {_adapter}; }
  AdFormat Format() const { return _format; }
  const std::string& AdUnitId() const { return _adUnitId; }
  bool IsDestroyed() const { return _destroyed; }

 private:
  // Posts one notice to the worker, `ms` from now; it reaches the handler of that moment.
  void Notify(const char* notice, int64_t ms, std::function<void(const Handlers&)> call);
  void Grant(int64_t ms);
  void Close(int64_t ms);
  void PlayHeadless(int outcome);

  std::weak_ptr<AdNetwork> _network;
  AdFormat _format;
  std::string _adUnitId;
  std::string _adapter;
  mutable std::mutex _mutex;
  Handlers _handlers;
  RewardCallback _reward;
  std::atomic<bool> _shown{false};
  std::atomic<bool> _destroyed{false};
};

}  // namespace sdk
