/*
 * Plays the life of one loaded full-screen ad, from show to close, as a series of posted notices.
 * Show refuses a destroyed or used ad, takes a scripted outcome from the network, then either
 * opens a panel on the surface or lets PlayHeadless time the ending. Both routes end in Grant and
 * Close. Posted tasks and panel hooks hold the ad weakly, so the caller must keep it until the
 * last notice it needs. _mutex guards the handlers and the reward callback.
 */
#include "sdk/ads/FullscreenAd.h"

#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/IAdSurface.h"

namespace sdk {

FullscreenAd::FullscreenAd(std::weak_ptr<AdNetwork> network, AdFormat format, std::string adUnitId,
                           std::string adapter)
    : _network(std::move(network)),
      _format(format),
      _adUnitId(std::move(adUnitId)),
      _adapter(std::move(adapter)) {}

// Replaces the whole set; notices already posted but not yet delivered go to the new handlers.
void FullscreenAd::SetHandlers(Handlers handlers) {
  std::lock_guard lock(_mutex);
  _handlers = std::move(handlers);
}

void FullscreenAd::ClearHandlers() {
  std::lock_guard lock(_mutex);
  _handlers = {};
}

void FullscreenAd::Notify(const char* notice, int64_t ms,
                          std::function<void(const Handlers&)> call) {
  auto network = _network.lock();
  if (!network) return;
  std::weak_ptr<FullscreenAd> weak = weak_from_this();
  AdNetwork* net = network.get();
  network->Post(
      [weak, net, notice, call = std::move(call)] {
        auto self = weak.lock();
        // A released ad loses the notice and its log record. A destroyed one that is still held
        // does not, which Show needs to report its refusal.
        if (!self) return;
        Handlers handlers;
        {
          std::lock_guard lock(self->_mutex);
          // Copied so that the handler runs without the lock; SetHandlers, ClearHandlers and Show
          // lock the same mutex and would deadlock if called from inside it.
          handlers = self->_handlers;
        }
        net->Log("notice", {{"format", ToString(self->_format)},
                            {"ad_unit_id", self->_adUnitId},
                            {"notice", notice},
                            {"adapter", self->_adapter}});
        call(handlers);
      },
      ms);
}

void FullscreenAd::Show(RewardCallback onUserEarnedReward) {
  auto network = _network.lock();
  if (!network) return;
  {
    std::lock_guard lock(_mutex);
    _reward = std::move(onUserEarnedReward);
  }
  // The exchange lets just one of several concurrent shows through. A destroyed ad is refused
  // before _shown is touched.
  if (_destroyed || _shown.exchange(true)) {
    network->Log("show", {{"format", ToString(_format)},
                          {"ad_unit_id", _adUnitId},
                          {"refused", _destroyed ? "destroyed" : "already shown"}});
    const AdError error{
        1, _destroyed ? "The ad has been destroyed." : "The ad has already been shown."};
    Notify("failed_to_show", 0, [error](const Handlers& h) {
      if (h.OnAdFullScreenContentFailed) h.OnAdFullScreenContentFailed(error);
    });
    return;
  }
  // Comes before the outcome is known, so a show that then fails by script is remembered too,
  // while a refused one is not.
  network->RememberShown(_format, weak_from_this());
  const ShowOutcome outcome = network->NextShow(_format);
  network->Log("show", {{"format", ToString(_format)},
                        {"ad_unit_id", _adUnitId},
                        {"adapter", _adapter},
                        {"outcome", ToString(outcome)}});
  // _shown stays set after this failure, so the ad can't be tried again and a new one must be
  // loaded.
  if (outcome == ShowOutcome::FailToShow) {
    Notify("failed_to_show", 0, [](const Handlers& h) {
      if (h.OnAdFullScreenContentFailed)
        h.OnAdFullScreenContentFailed(AdError{4, "Failed to show the ad (scripted)."});
    });
    return;
  }
  Notify("opened", 0, [](const Handlers& h) {
    if (h.OnAdFullScreenContentOpened) h.OnAdFullScreenContentOpened();
  });
  Notify("impression", 0, [](const Handlers& h) {
    if (h.OnAdImpressionRecorded) h.OnAdImpressionRecorded();
  });
  const AdValue value = network->DrawValue();
  if (network->DrawPaid())
    Notify("paid", network->PaidAfterMs(), [value](const Handlers& h) {
      if (h.OnAdPaid) h.OnAdPaid(value);
    });
  IAdSurface* surface = network->Surface();
  // Only Watch needs the player. The other scripted outcomes run on timers even when there is a
  // surface.
  if (surface && outcome == ShowOutcome::Watch) {
    // The player decides: the reward at the end of the countdown, the close when tapped.
    std::weak_ptr<FullscreenAd> weak = weak_from_this();
    // The panel counts in seconds, the network in milliseconds: 5000 becomes 5.0.
    FullscreenAdPanel panel{_format, _adUnitId, _adapter,
                            static_cast<float>(network->ShowDurationMs()) / 1000.0f};
    IAdSurface::PanelHooks hooks;
    hooks.CountdownEnded = [weak] {
      if (auto self = weak.lock()) self->Grant(0);
    };
    hooks.Closed = [weak] {
      if (auto self = weak.lock()) self->Close(0);
    };
    surface->ShowFullscreenPanel(panel, std::move(hooks));
    return;
  }
  // The outcome travels as an int because the class declaration does not know ShowOutcome;
  // PlayHeadless casts it back.
  PlayHeadless(static_cast<int>(outcome));
}

// Times the ending from the show duration. With 5000 ms, Watch ends at 5000 and CloseEarly closes
// at 2500 without a reward. Grant does nothing for formats other than rewarded, so one table
// serves them all.
void FullscreenAd::PlayHeadless(int outcomeValue) {
  auto network = _network.lock();
  if (!network) return;
  const auto outcome = static_cast<ShowOutcome>(outcomeValue);
  const int64_t end = network->ShowDurationMs();
  switch (outcome) {
    case ShowOutcome::Watch:
      // The reward is posted before the close at the same delay, to keep the usual order of
      // reward, then closed.
      Grant(end);
      Close(end);
      break;
    case ShowOutcome::CloseEarly:
      Close(end / 2);
      break;
    case ShowOutcome::NeverClose:
    case ShowOutcome::FailToShow:
      break;
    // Reverses the usual order: with a duration of 5000 and a late reward of 1000, the close comes
    // at 5000 and the reward at 6000.
    case ShowOutcome::RewardAfterClose:
      Close(end);
      Grant(end + network->LateRewardMs());
      break;
    case ShowOutcome::DuplicateClose:
      Grant(end);
      Close(end);
      Close(end + 1);
      break;
    // Steps of 1 ms keep the order definite: for 5000, rewards at 5000 and 5001, closes at 5002
    // and 5003.
    case ShowOutcome::DuplicateReward:
      Grant(end);
      Grant(end + 1);
      Close(end + 2);
      Close(end + 3);
      break;
  }
}

// Posts its own task instead of using Notify, since the reward callback is kept apart from
// Handlers. The reward is fixed when posting, the callback read at delivery.
void FullscreenAd::Grant(int64_t ms) {
  if (_format != AdFormat::Rewarded) return;
  auto network = _network.lock();
  if (!network) return;
  const Reward reward = network->RewardItem();
  std::weak_ptr<FullscreenAd> weak = weak_from_this();
  AdNetwork* net = network.get();
  network->Post(
      [weak, net, reward] {
        auto self = weak.lock();
        if (!self) return;
        RewardCallback callback;
        {
          std::lock_guard lock(self->_mutex);
          // Copied, not moved out, so that a duplicate reward reaches the callback again.
          callback = self->_reward;
        }
        net->Log("notice", {{"format", ToString(self->_format)},
                            {"ad_unit_id", self->_adUnitId},
                            {"notice", "user_earned_reward"},
                            {"reward_type", reward.Type},
                            {"reward_amount", reward.Amount}});
        if (callback) callback(reward);
      },
      ms);
}

void FullscreenAd::ScriptedClose() {
  Close(0);
}

void FullscreenAd::ScriptedReward() {
  Grant(0);
}

void FullscreenAd::Close(int64_t ms) {
  Notify("closed", ms, [](const Handlers& h) {
    if (h.OnAdFullScreenContentClosed) h.OnAdFullScreenContentClosed();
  });
}

// Sets the flag and logs once. Handlers stay connected, and notices of a show in progress still
// arrive while the ad is held.
void FullscreenAd::Destroy() {
  if (_destroyed.exchange(true)) return;
  if (auto network = _network.lock())
    network->Log("destroy", {{"format", ToString(_format)}, {"ad_unit_id", _adUnitId}});
}

void FullscreenAd::Click() {
  Notify("clicked", 0, [](const Handlers& h) {
    if (h.OnAdClicked) h.OnAdClicked();
  });
}

}  // namespace sdk
