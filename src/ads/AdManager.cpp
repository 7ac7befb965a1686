/*
 * Runs an app's interstitial, rewarded, open and banner ads: it loads them, shows them and passes
 * their events to the host's listener. Each full-screen ad unit has a slot, found by its id; a
 * load fills the slot and a show uses it up. Routines on the main thread wait frame by frame for
 * flags and states that the network's notices set, often from a worker thread, and `_mutex` guards
 * the placements, play ends and paid values both sides touch. A show ends once, whether by a
 * notice or by a time limit, and then the caller's callback runs. The banner is one view, rebuilt
 * when its padding, its adaptive setting or its height limit changes.
 */
#include "src/ads/AdManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/MobileAds.h"
#include "src/ads/VelmothGameOpsUtils.h"
#include "src/services/IAdEventsListener.h"
#include "src/services/IMainAppService.h"

namespace Velmoth::GameOps {

namespace {

// Whole seconds since the Unix epoch, the unit in which WaitForAdPaidEventExpiredAt is kept and
// compared.
int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             engine::Clock::UtcNow().time_since_epoch())
      .count();
}

// `kind` indexes the table directly with no range check, so the table must follow the order of the
// Kind enum whose values callers cast.
const char* Word(int kind) {
  static const char* words[] = {"interstitial", "rewarded", "open"};
  return words[kind];
}

// Sets `*flag` after `seconds` (real or game time): the bound of a wait that also watches
// something else each frame.
engine::Routine Timer(std::shared_ptr<std::atomic<bool>> flag, float seconds, bool realtime) {
  // The flag is shared with the waiting routine, so a timer that outlasts its wait still writes to
  // live memory.
  if (realtime)
    co_await engine::RealtimeSeconds(seconds);
  else
    co_await engine::Seconds(seconds);
  *flag = true;
}

}  // namespace

// One rewarded show: whether its reward was granted and whether the game has had its closed
// callback. The reward notice (worker) and the end of the show (main thread) meet here, so a
// reward counts at most once and never after the closed callback.
struct AdManager::RewardedShow {
  // Guards both flags and is held while the game's reward callback runs. It is not recursive, so
  // code that already holds it must not call anything that takes it again.
  std::mutex Mutex;
  bool Rewarded = false;
  bool Finished = false;
  RewardEarned Callback;
};

// Builds the three standard slots, tells the network how to measure the display, and starts the
// network. Nothing loads here: the load and banner routines wait until the initialize notice has
// set `_initializedMobileAds`.
AdManager::AdManager(bool enablePaddingBanner, bool useAdaptiveBanner, std::string bannerAdId,
                     std::string interstitialAdId, std::string rewardedAdId, std::string openAdId,
                     IMainAppService& appService, bool, bool, bool pauseAppOnBackgroundIOS,
                     sdk::MobileAds& sdk, AdDisplay display)
    : _bannerAdId(std::move(bannerAdId)),
      _appService(appService),
      _sdk(sdk),
      _display(display ? std::move(display) : AdDisplay(&AdDisplayMetrics::Current)),
      _isUsingAdaptiveBanner(useAdaptiveBanner),
      _isPaddingBannerAd(enablePaddingBanner),
      _link(std::make_shared<SlotLink<AdManager>>(this)) {
  _interstitialAdInfo = std::make_unique<InterstitialAdInfo>(sdk, interstitialAdId, this);
  // The map only points at slots; the unique_ptr members own them. It holds one slot per id, so
  // the three ids have to differ for each slot to be found by its own.
  _allFullscreenAds[interstitialAdId] = _interstitialAdInfo.get();
  _rewardedAdInfo = std::make_unique<RewardedAdInfo>(sdk, rewardedAdId, this);
  _allFullscreenAds[rewardedAdId] = _rewardedAdInfo.get();
  _openAdInfo = std::make_unique<OpenAdInfo>(sdk, openAdId, this);
  _allFullscreenAds[openAdId] = _openAdInfo.get();
  // Play ends are keyed by the slot's address, not its id, so they survive a Rekey. Play and
  // WaitForClose dereference the entry without a check, so each slot needs one before its first
  // show.
  for (FullscreenAdInfo* slot : {static_cast<FullscreenAdInfo*>(_interstitialAdInfo.get()),
                                 static_cast<FullscreenAdInfo*>(_rewardedAdInfo.get()),
                                 static_cast<FullscreenAdInfo*>(_openAdInfo.get())})
    _playEnds[slot] = std::make_shared<std::atomic<int>>(0);

  // The network lays its banners out on the same display the manager sizes them for.
  AdDisplay metrics = _display;
  // The lambda holds its own copy of the display function instead of `this`, so the network can go
  // on calling it without depending on the manager's lifetime.
  _sdk.SetDisplayMetrics([metrics] {
    const AdDisplayMetrics m = metrics();
    return sdk::DisplayMetrics{m.Density, m.ScreenWidth, m.ScreenHeight};
  });
  _sdk.SetiOSAppPauseOnBackground(pauseAppOnBackgroundIOS);
  // The network keeps only a weak link. If the initialize notice comes after the manager is gone,
  // the lock fails and nothing is touched.
  std::weak_ptr<SlotLink<AdManager>> weak = _link;
  _sdk.Initialize([weak] {
    if (auto link = weak.lock()) link->Call([](AdManager& m) { m._initializedMobileAds = true; });
  });
  // Started once; it loops until the destructor stops it.
  Start(WatchBannerNetworkName());
}

AdManager::~AdManager() {
  // The link is cleared before anything is torn down, because queued main-thread work and network
  // callbacks reach the manager through it.
  _link->Clear();
  // The slots go first: each waits for a notice of its own still running on the worker,
  // which may reach into the manager's fields.
  _openAdInfo.reset();
  _rewardedAdInfo.reset();
  _extraSlots.clear();
  _interstitialAdInfo.reset();
  _allFullscreenAds.clear();
  // The routines use `this` and raw slot pointers, so none may be left to resume after the
  // destructor.
  for (const auto& handle : _routines)
    if (handle.IsRunning()) _appService.StopRoutine(handle);
  if (_bannerView) {
    // Handlers come off before the view is destroyed, so that destroying it cannot call back into
    // a half-destroyed manager.
    _bannerView->ClearHandlers();
    _bannerView->Destroy();
  }
}

engine::RoutineHandle AdManager::Start(engine::Routine routine) {
  // Finished handles are dropped at each start; otherwise the list would grow with each load, show
  // and timer. Routines that use the manager should start through here, since the destructor stops
  // just the handles in this list.
  std::erase_if(_routines, [](const engine::RoutineHandle& h) { return h.IsDone(); });
  engine::RoutineHandle handle = _appService.StartRoutine(std::move(routine));
  _routines.push_back(handle);
  return handle;
}

// ---- Queries -------------------------------------------------------------------------

const std::string& AdManager::InterstitialAdId() const {
  return _interstitialAdInfo->AdUnitIdOnMainThread();
}

bool AdManager::IsInterstitialAdLoaded() const {
  return _interstitialAdInfo->AdState == FullscreenAdState::Loaded;
}

bool AdManager::IsInterstitialAdFailedToLoad() const {
  return _interstitialAdInfo->AdState == FullscreenAdState::LoadFailed;
}

// Null for an id that no slot holds. The pointer stays good until the manager's destructor, as
// slots are not removed earlier, even when their id changes.
FullscreenAdInfo* AdManager::FindSlot(const std::string& adUnitId) const {
  auto it = _allFullscreenAds.find(adUnitId);
  return it == _allFullscreenAds.end() ? nullptr : it->second;
}

bool AdManager::IsInterstitialAdReady(const std::string& adUnitId) const {
  return CheckInterstitialAdLoaded(adUnitId);
}

// An unknown id answers false, here and in CheckInterstitialAdFailedToLoad, so false from both can
// mean unknown, loading, used or not yet requested.
bool AdManager::CheckInterstitialAdLoaded(const std::string& adUnitId) const {
  FullscreenAdInfo* slot = FindSlot(adUnitId);
  return slot && slot->AdState == FullscreenAdState::Loaded;
}

bool AdManager::CheckInterstitialAdFailedToLoad(const std::string& adUnitId) const {
  FullscreenAdInfo* slot = FindSlot(adUnitId);
  return slot && slot->AdState == FullscreenAdState::LoadFailed;
}

bool AdManager::IsRewardedAdLoaded() const {
  // The slot is looked up by its current id, so the answer is the state of whichever slot the map
  // holds under that id.
  FullscreenAdInfo* slot = FindSlot(_rewardedAdInfo->AdUnitId());
  return slot && slot->AdState == FullscreenAdState::Loaded;
}

bool AdManager::IsOpenAdLoaded() const {
  FullscreenAdInfo* slot = FindSlot(_openAdInfo->AdUnitId());
  return slot && slot->AdState == FullscreenAdState::Loaded;
}

void AdManager::SetTestDevices(const std::vector<std::string>& deviceIds) {
  _sdk.SetRequestConfiguration(sdk::RequestConfiguration{deviceIds});
}

std::string AdManager::FullscreenPlacement() const {
  // Returns a copy made under the lock, because Play writes the placement on the main thread while
  // notices read it on the network's worker.
  std::lock_guard lock(_mutex);
  return _fullscreenAdPlacementId;
}

std::string AdManager::OpenPlacement() const {
  std::lock_guard lock(_mutex);
  return _openAdPlacementId;
}

// ---- Re-keying -----------------------------------------------------------------------

void AdManager::Rekey(FullscreenAdInfo& slot, const std::string& adUnitId) {
  // Moves a slot to a new id and keeps the slot object, so pointers held by running routines and
  // `_playEnds` stay valid. An empty or unchanged id does nothing. The old id is copied first
  // because SetAdUnitId replaces it.
  const std::string old = slot.AdUnitId();
  if (adUnitId.empty() || adUnitId == old) return;
  auto it = _allFullscreenAds.find(old);
  // The old entry is erased only if it still points at this slot; another slot may have taken that
  // id since.
  if (it != _allFullscreenAds.end() && it->second == &slot) _allFullscreenAds.erase(it);
  slot.SetAdUnitId(adUnitId);
  _allFullscreenAds[adUnitId] = &slot;
}

void AdManager::RefreshInterstitialConfigs(const std::string& adUnitId) {
  Rekey(*_interstitialAdInfo, adUnitId);
}
void AdManager::RefreshRewardedConfigs(const std::string& adUnitId) {
  Rekey(*_rewardedAdInfo, adUnitId);
}
void AdManager::RefreshOpenAdConfigs(const std::string& adUnitId) {
  Rekey(*_openAdInfo, adUnitId);
}

// ---- Loading -------------------------------------------------------------------------

void AdManager::RequestInterstitial(bool autoRetry) {
  LoadInterstitialAd(_interstitialAdInfo->AdUnitId(), autoRetry, 0);
}
void AdManager::RequestInterstitial(const std::string& adUnitId, bool autoRetry) {
  LoadInterstitialAd(adUnitId, autoRetry, 0);
}
void AdManager::RequestRewardedAd(bool autoRetry) {
  LoadRewardedAd(_rewardedAdInfo->AdUnitId(), autoRetry, 0);
}
void AdManager::RequestOpenAd(bool autoRetry) {
  LoadOpenAd(_openAdInfo->AdUnitId(), autoRetry, 0);
}

void AdManager::LoadInterstitialAd(const std::string& adUnitId, bool autoRetry, float delay) {
  Load(Kind::Interstitial, adUnitId, autoRetry, delay);
}
void AdManager::LoadRewardedAd(const std::string& adUnitId, bool autoRetry, float delay) {
  Load(Kind::Rewarded, adUnitId, autoRetry, delay);
}
void AdManager::LoadOpenAd(const std::string& adUnitId, bool autoRetry, float delay) {
  Load(Kind::AppOpen, adUnitId, autoRetry, delay);
}

// Finds or makes the slot for the id and starts one load routine for it. It does nothing more when
// an ad is loaded, a load is under way, or a routine is already waiting to request one, so
// repeated calls are harmless.
void AdManager::Load(Kind kind, const std::string& adUnitId, bool autoRetry, float delay) {
  FullscreenAdInfo* slot = FindSlot(adUnitId);
  if (!slot) {
    // An id not seen before gets a slot of its own, owned by `_extraSlots` for the rest of the
    // manager's life; the map again holds just a pointer.
    std::unique_ptr<FullscreenAdInfo> made;
    switch (kind) {
      case Kind::Interstitial:
        made = std::make_unique<InterstitialAdInfo>(_sdk, adUnitId, this);
        break;
      case Kind::Rewarded:
        made = std::make_unique<RewardedAdInfo>(_sdk, adUnitId, this);
        break;
      case Kind::AppOpen:
        made = std::make_unique<OpenAdInfo>(_sdk, adUnitId, this);
        break;
    }
    slot = made.get();
    _allFullscreenAds[adUnitId] = slot;
    {
      // EndPlay searches this map on the network's worker, so an insert from the main thread needs
      // the lock.
      std::lock_guard lock(_mutex);
      _playEnds[slot] = std::make_shared<std::atomic<int>>(0);
    }
    _extraSlots.push_back(std::move(made));
  }
  // Set before the early returns, so the latest caller's wish also governs a load already in
  // flight if that load fails.
  slot->AutoRetry = autoRetry;
  const char* word = Word(static_cast<int>(kind));
  if (slot->AdState == FullscreenAdState::Loaded) {
    engine::Log::Info("Use last {} ad response!", word);
    return;
  }
  if (slot->AdState == FullscreenAdState::Loading) {
    engine::Log::Info("Waiting for last {} ad response!", word);
    return;
  }
  // A waiting routine keeps its own delay. If a retry is 64 s away, a new request with delay 0
  // returns here and does not bring it forward.
  if (slot->RequestAdRoutine.IsRunning()) return;
  slot->RequestAdRoutine = Start(LoadRoutine(slot, kind, delay));
}

// Waits in turn for the network to start, for the slot's paid-event window to pass, and for the
// delay, then tells the listener and sends the request. The delay counts from the end of the first
// two waits, not from the call to Load.
engine::Routine AdManager::LoadRoutine(FullscreenAdInfo* slot, Kind kind, float delay) {
  const char* word = Word(static_cast<int>(kind));
  while (!_initializedMobileAds) co_await engine::NextFrame();
  // Play opens this window when it shows the slot's ad. The next request holds off until it is
  // over, which leaves the previous ad's paid notice time to arrive before the slot is refilled.
  if (UnixNow() < slot->WaitForAdPaidEventExpiredAt) {
    engine::Log::Info("Wait for {} ad paid event!", word);
    while (UnixNow() < slot->WaitForAdPaidEventExpiredAt) co_await engine::NextFrame();
  }
  if (delay > 0) co_await engine::Seconds(delay);
  engine::Log::Info("Requesting {} ad...", word);
  // Read after the waits, so a Rekey made in the meantime decides which unit is announced to the
  // listener.
  const std::string id = slot->AdUnitId();
  IAdEventsListener* listener = Listener();
  if (listener) {
    switch (kind) {
      case Kind::Interstitial:
        listener->OnInterstitialAdStartLoading(id);
        break;
      case Kind::Rewarded:
        listener->OnRewardedAdStartLoading(id);
        break;
      case Kind::AppOpen:
        listener->OnOpenAdStartLoading(id);
        break;
    }
  }
  const bool muted = _appService.ShouldMuteVideoAd();
  sdk::AdRequestBuilder builder;
  // The listener may add to interstitial and rewarded requests; an open ad's request goes out as
  // the builder starts.
  if (listener && kind == Kind::Interstitial) listener->BuildInterstitialAdRequest(&builder, muted);
  if (listener && kind == Kind::Rewarded) listener->BuildRewardedAdRequest(&builder, muted);
  _sdk.SetApplicationVolume(muted ? 0.0f : 1.0f);
  _sdk.SetApplicationMuted(muted);
  slot->Load(builder.Build(), muted);
  // The routine is still running at this point. Dropping its handle lets the next Load get past
  // its IsRunning check.
  slot->RequestAdRoutine = {};
}

// Queues another load after a failed one, if the slot wants retries. The notice comes on the
// worker, while Load changes the slot map and starts routines, so the work moves to the main
// thread. The raw slot pointer is used only inside the link's call, and slots are destroyed only
// after the link is cleared.
void AdManager::RetryLater(FullscreenAdInfo& slot, Kind kind) {
  if (!slot.AutoRetry) return;
  std::weak_ptr<SlotLink<AdManager>> weak = _link;
  FullscreenAdInfo* target = &slot;
  _appService.RunOnMainThread([weak, target, kind] {
    auto link = weak.lock();
    if (!link) return;
    link->Call([&](AdManager& m) {
      // The delay doubles with each counted attempt and stops growing at 6: attempt 0 waits 1 s,
      // attempt 3 waits 1 << 3 = 8 s, and attempts 6 and 9 both wait 64 s. The cap also keeps the
      // shift in range.
      const int attempt = std::min(target->RetryAttempt.load(), 6);
      const float delay = static_cast<float>(1 << attempt);
      m.Load(kind, target->AdUnitId(), target->AutoRetry, delay);
    });
  });
}

// ---- Showing -------------------------------------------------------------------------

void AdManager::ShowSlot(FullscreenAdInfo& slot, const std::string& placementId, PlayDone done,
                         std::function<void()> startShowing) {
  if (_checkingSoundSwitch.IsRunning()) {
    done(PlayEnd::NotPlayed);
    return;
  }
  // Game input stays off from here until the show is over. Each way out of Play calls `restore`,
  // at once or through WaitForClose, so input comes back for refused shows too.
  _appService.SetAppInputActive(false);
  PlayDone restore = [this, done = std::move(done)](PlayEnd end) {
    // Input is restored before the caller hears of the end, so a callback that opens a dialog or
    // starts another show finds the app in its normal state.
    _appService.SetAppInputActive(true);
    done(end);
  };
  // The device's sound switch answers at once on this platform: not muted. A check that
  // answers at once leaves nothing pending.
  const bool muted = _appService.ShouldMuteVideoAd();
  Play(slot, placementId, muted, std::move(restore), startShowing);
}

// Shows a loaded slot. `done` runs once: immediately with NotPlayed when the show is refused,
// otherwise later from WaitForClose. Refusals return before `startShowing`, so that hook runs only
// for shows that went ahead.
void AdManager::Play(FullscreenAdInfo& slot, const std::string& placementId, bool muted,
                     PlayDone done, const std::function<void()>& startShowing) {
  if (slot.AdState != FullscreenAdState::Loaded) {
    engine::Log::Warning("FullscreenAd is not loaded yet!");
    done(PlayEnd::NotPlayed);
    return;
  }
  _sdk.SetApplicationMuted(muted);
  _sdk.SetApplicationVolume(muted ? 0.0f : 1.0f);
  // Network and placement are stored on the slot before the show, because the notices that follow
  // read them back for the listener.
  const std::string network = slot.MediationAdapterClassName();
  slot.SetAdNetwork(network);
  slot.SetAdPlacement(placementId);
  // With the device muted, an ad plays only if it was loaded muted, its network is unknown, or the
  // name contains one of two fragments. The fragments leave out the first letter, so a capital or
  // a small one matches. Muted, loaded with sound, network "OtherAdapter": no condition holds and
  // the ad is skipped.
  const bool mayPlay = !muted || slot.LoadedAdWithMutedSound || network.empty() ||
                       network.find("oogle") != std::string::npos ||
                       network.find("acebook") != std::string::npos;
  if (!mayPlay) {
    engine::Log::Warning(
        "Device is muted and interstitial ad has sound on. This interstitial is ignore!");
    // The skipped ad is given up. Left as Loaded, it would make Load answer "Use last" and the
    // same ad would be refused again.
    slot.AdState = FullscreenAdState::Used;
    done(PlayEnd::NotPlayed);
    return;
  }
  _isPlayingFullscreenAd = true;
  slot.AdState = FullscreenAdState::Used;
  {
    // Must come before Show, since notices may arrive as soon as the ad opens. The end is reset to
    // NotPlayed, which from now on means that no end has been recorded for this show.
    std::lock_guard lock(_mutex);
    _fullscreenAdPlacementId = placementId;
    _playEnds[&slot]->store(static_cast<int>(PlayEnd::NotPlayed));
  }
  // Holds back the next request for this slot; see the wait in LoadRoutine.
  slot.WaitForAdPaidEventExpiredAt = UnixNow() + DURATION_FULLSCREEN_AD_PAID_EVENT_EXPIRED;
  if (slot.HasAd()) {
    slot.Show();
  } else {
    // Loaded without an ad object (the network answered with neither an ad nor an error):
    // nothing comes on screen, so nothing will close.
    engine::Log::Warning("FullscreenAd {} holds no ad to show", slot.AdUnitId());
    // Records the end and clears the playing flag by hand, as no notice will. WaitForClose then
    // finds nothing to wait for and passes FailedToShow on.
    std::lock_guard lock(_mutex);
    _playEnds[&slot]->store(static_cast<int>(PlayEnd::FailedToShow));
    _isPlayingFullscreenAd = false;
  }
  Start(WaitForClose(&slot, std::move(done)));
  if (startShowing) startShowing();
}

// Waits on the main thread until a notice clears the playing flag or the time limit passes, then
// reports the end. Notices never call `done` themselves, so the game's closed callbacks run here
// and not on the worker.
engine::Routine AdManager::WaitForClose(FullscreenAdInfo* slot, PlayDone done) {
  auto timedOut = std::make_shared<std::atomic<bool>>(false);
  // Real time is used, so the limit also runs out while game time stands still.
  Start(Timer(timedOut, kShowAnswerTimeoutSeconds, true));
  while (_isPlayingFullscreenAd && !*timedOut) co_await engine::NextFrame();
  std::shared_ptr<std::atomic<int>> end;
  {
    // The shared pointer is copied under the lock; the value behind it is atomic and can then be
    // used without it.
    std::lock_guard lock(_mutex);
    end = _playEnds[slot];
  }
  // EndShow settles the race between the limit and a late notice: the first to call it owns the
  // end. If the notice won, its result is kept and TimedOut is not stored.
  if (_isPlayingFullscreenAd && slot->EndShow()) {
    engine::Log::Warning("FullscreenAd has not closed after {} s; the game goes on without it",
                         kShowAnswerTimeoutSeconds);
    end->store(static_cast<int>(PlayEnd::TimedOut));
    _isPlayingFullscreenAd = false;
  }
  const auto how = static_cast<PlayEnd>(end->load());
  // Play has already answered for shows that never began, so NotPlayed here means only that no
  // other end was stored, and it is passed on as Closed.
  done(how == PlayEnd::NotPlayed ? PlayEnd::Closed : how);
}

// Claims the end of a show for a notice and records how it ended. It answers false for a second
// notice or one that comes after the time-out, and the caller must then do nothing. On true, the
// caller clears `_isPlayingFullscreenAd` afterwards; the end has to be stored first, because
// WaitForClose reads it once it sees the flag drop.
bool AdManager::EndPlay(FullscreenAdInfo& slot, PlayEnd end) {
  if (!slot.EndShow()) {
    engine::Log::Warning("FullscreenAd {}: a second end of one show is ignored", slot.AdUnitId());
    return false;
  }
  {
    std::lock_guard lock(_mutex);
    auto it = _playEnds.find(&slot);
    if (it != _playEnds.end()) it->second->store(static_cast<int>(end));
  }
  return true;
}

void AdManager::ShowInterstitial(const std::string& placementId, Done cb, bool autoPreload) {
  ShowSlot(
      *_interstitialAdInfo, placementId,
      [this, cb = std::move(cb), autoPreload](PlayEnd end) {
        // A time-out counts as shown, since the ad did start; FailedToShow and NotPlayed give
        // false. The next ad is requested only after a true result, and after the callback.
        const bool result = end == PlayEnd::Closed || end == PlayEnd::TimedOut;
        if (cb) cb(result);
        if (result && autoPreload) RequestInterstitial(true);
      },
      [] {});
}

void AdManager::ShowInterstitialAd(const std::string& adUnitId, const std::string& placementId,
                                   Done cb, bool autoPreload) {
  FullscreenAdInfo* slot = FindSlot(adUnitId);
  // An id without a slot is answered before ShowSlot, so input is never switched off for it.
  if (!slot) {
    if (cb) cb(false);
    return;
  }
  ShowSlot(
      *slot, placementId,
      [this, cb = std::move(cb), autoPreload, adUnitId](PlayEnd end) {
        const bool result = end == PlayEnd::Closed || end == PlayEnd::TimedOut;
        if (cb) cb(result);
        if (result && autoPreload) LoadInterstitialAd(adUnitId, true, 0);
      },
      [] {});
}

void AdManager::ShowRewardedAd(const std::string& placementId, RewardEarned rewardCb, Done closedCb,
                               bool autoPreload) {
  // The map can hold another kind of slot under this id. The cast gives null for that as well as
  // for a missing slot, and both are answered with false.
  auto* slot = dynamic_cast<RewardedAdInfo*>(FindSlot(_rewardedAdInfo->AdUnitId()));
  if (!slot) {
    if (closedCb) closedCb(false);
    return;
  }
  // Each show gets its own record, shared by the reward notice and the end of the show. A late
  // notice from an earlier show thus sees its own Finished flag and cannot reward the current one.
  auto show = std::make_shared<RewardedShow>();
  show->Callback = std::move(rewardCb);
  slot->SetOnRewardEarned(
      [show](const std::string&, const std::string&, const std::string& type, double amount) {
        // Under the show's lock, so the closed callback on the main thread sees what the game's
        // reward callback recorded.
        std::lock_guard lock(show->Mutex);
        if (show->Finished || show->Rewarded) {
          engine::Log::Warning("Rewarded ad: a reward notice {} is ignored",
                               show->Finished ? "after the end of the show" : "already granted");
          return;
        }
        show->Rewarded = true;
        // Runs with the show's lock held, so the game's reward callback must not wait for the main
        // thread: `finish` takes the same lock there and the two would block each other.
        if (show->Callback) show->Callback(type, amount);
      });
  ShowSlot(
      *slot, placementId,
      [this, show, slot, closedCb = std::move(closedCb), autoPreload](PlayEnd end) {
        // Unlike the interstitial, a failed show also gives true here and also preloads the next
        // ad. The closed callback's value therefore says nothing about a reward; only the reward
        // callback does.
        const bool result = end != PlayEnd::NotPlayed;
        auto finish = [this, show, slot, closedCb, autoPreload, result] {
          {
            std::lock_guard lock(show->Mutex);
            // Set before the closed callback, so that a reward notice arriving from now on is
            // refused.
            show->Finished = true;
          }
          if (closedCb) closedCb(result);
          if (result && autoPreload) LoadRewardedAd(slot->AdUnitId(), slot->AutoRetry, 0);
        };
        // The flag is copied out and the lock released before `finish` is called, because `finish`
        // locks the same mutex.
        bool rewarded;
        {
          std::lock_guard lock(show->Mutex);
          rewarded = show->Rewarded;
        }
        // Networks may report the reward just after the close: give it a moment.
        if (end == PlayEnd::Closed && !rewarded)
          Start(WaitForLateReward(show, std::move(finish)));
        else
          finish();
      },
      nullptr);
}

// Holds the closed callback back until the reward arrives or the wait runs out, then finishes
// either way. A reward that lands two frames after the close is granted first and the closed
// callback follows; one that lands after `finish` is ignored.
engine::Routine AdManager::WaitForLateReward(std::shared_ptr<RewardedShow> show,
                                             std::function<void()> finish) {
  auto timedOut = std::make_shared<std::atomic<bool>>(false);
  Start(Timer(timedOut, kLateRewardWaitSeconds, true));
  // The reference is to the coroutine's own parameter, which lives in its frame across the waits.
  auto rewarded = [&show] {
    std::lock_guard lock(show->Mutex);
    return show->Rewarded;
  };
  while (!rewarded() && !*timedOut) co_await engine::NextFrame();
  finish();
}

void AdManager::ShowOpenAd(const std::string& placementId, Done cb, bool autoPreload) {
  OpenAdInfo* slot = _openAdInfo.get();
  ShowSlot(
      *slot, placementId,
      [this, slot, placementId, cb = std::move(cb), autoPreload](PlayEnd end) {
        const bool result = end != PlayEnd::NotPlayed;
        // The listener hears of the close from here, on the main thread and before the caller's
        // callback, rather than from the slot's own notice. A failed or timed-out show counts as
        // closed too.
        if (result)
          if (IAdEventsListener* l = Listener()) l->OnOpenAdClosed(placementId, slot->AdUnitId());
        if (cb) cb(result);
        if (result && autoPreload) RequestOpenAd(true);
      },
      [this, slot, placementId] {
        if (IAdEventsListener* l = Listener())
          l->OnOpenAdShow(placementId, slot->AdUnitId(), slot->AdNetwork());
      });
}

// ---- Waiting for a load --------------------------------------------------------------

engine::Routine AdManager::WaitForSlot(FullscreenAdInfo* slot, LoadWaitDone cb, float timeout) {
  // Polls the slot once per frame until its load ends or the timeout passes. A slot already Loaded
  // or LoadFailed is answered without waiting a frame, so an old failure with a retry still
  // pending reads as Failed.
  auto timedOut = std::make_shared<std::atomic<bool>>(false);
  // A timeout of 0 or less means no limit. This one counts game time, unlike the limits on shows.
  if (timeout > 0) Start(Timer(timedOut, timeout, false));
  auto finished = [slot] {
    const FullscreenAdState s = slot->AdState;
    return s == FullscreenAdState::Loaded || s == FullscreenAdState::LoadFailed;
  };
  while (!finished() && !*timedOut) co_await engine::NextFrame();
  // The state is read again after the loop, so a load that finishes in the same frame as the
  // timeout still counts as Loaded. Any unfinished state is reported as Timeout.
  const FullscreenAdState s = slot->AdState;
  if (!cb) co_return;
  if (s == FullscreenAdState::Loaded)
    cb(true, PollFullscreenAdErrorCode::Success);
  else if (s == FullscreenAdState::LoadFailed)
    cb(false, PollFullscreenAdErrorCode::Failed);
  else
    cb(false, PollFullscreenAdErrorCode::Timeout);
}

engine::Routine AdManager::WaitForInterstitialAdLoadedAndCallback(LoadWaitDone cb, float timeout) {
  return WaitForSlot(_interstitialAdInfo.get(), std::move(cb), timeout);
}

namespace {
// Gives callers a routine to run even when there is no slot, so the answer always comes through
// the callback. The callback is taken by value, so it lives in the routine's own frame.
engine::Routine AnswerNotRequested(IAdManager::LoadWaitDone cb) {
  if (cb) cb(false, PollFullscreenAdErrorCode::NotRequested);
  co_return;
}
}  // namespace

// Not a coroutine itself: the id is looked up before this returns, so the routine never holds a
// reference to the caller's string. The load must be requested first, or the answer is
// NotRequested even if a slot appears later.
engine::Routine AdManager::WaitForInterstitialAdLoadedAndCallback(const std::string& adUnitId,
                                                                  LoadWaitDone cb, float timeout) {
  FullscreenAdInfo* slot = FindSlot(adUnitId);
  if (!slot) return AnswerNotRequested(std::move(cb));
  return WaitForSlot(slot, std::move(cb), timeout);
}

engine::Routine AdManager::WaitForRewardedAdLoadedAndCallback(const std::string& adUnitId,
                                                              LoadWaitDone cb, float timeout) {
  FullscreenAdInfo* slot = FindSlot(adUnitId);
  if (!slot) return AnswerNotRequested(std::move(cb));
  return WaitForSlot(slot, std::move(cb), timeout);
}

// ---- Slot notices (the network's worker) ---------------------------------------------

void AdManager::OnInterstitialAdLoaded(InterstitialAdInfo& slot) {
  if (auto* l = Listener())
    l->OnInterstitialAdLoaded(slot.AdUnitId(), slot.MediationAdapterClassName());
}

void AdManager::OnInterstitialAdFailedToLoad(InterstitialAdInfo& slot, const sdk::AdError& error) {
  engine::Log::Info("OnInterstitialAdFailedToLoad - error: {}", error.GetMessage());
  if (auto* l = Listener()) l->OnInterstitialAdFailedToLoad(slot.AdUnitId(), error.GetMessage());
  RetryLater(slot, Kind::Interstitial);
}

// The placement is that of the last full-screen show Play started, of whatever kind, not one kept
// with this slot.
void AdManager::OnInterstitialAdPaid(InterstitialAdInfo& slot, const sdk::AdValue& v) {
  if (auto* l = Listener())
    l->OnInterstitialAdPaid(FullscreenPlacement(), slot.AdUnitId(), slot.AdNetwork(), v.Value,
                            v.CurrencyCode, v.Precision);
}

void AdManager::OnInterstitialAdClosed(InterstitialAdInfo& slot) {
  if (!EndPlay(slot, PlayEnd::Closed)) return;
  // Cleared only after EndPlay has stored the end, as this is what releases WaitForClose. The
  // listener is told on this thread, so its notice and the caller's callback have no fixed order.
  _isPlayingFullscreenAd = false;
  if (auto* l = Listener()) l->OnInterstitialAdClosed(slot.AdPlacement(), slot.AdUnitId());
}

void AdManager::OnInterstitialAdImpressionRecorded(InterstitialAdInfo& slot) {
  if (auto* l = Listener())
    l->OnInterstitialAdImpression(slot.AdPlacement(), slot.AdUnitId(), slot.AdNetwork(), -1);
}

void AdManager::OnInterstitialAdClicked(InterstitialAdInfo& slot) {
  if (auto* l = Listener())
    l->OnInterstitialAdClicked(slot.AdPlacement(), slot.AdUnitId(),
                               slot.MediationAdapterClassName());
}

void AdManager::OnInterstitialAdFailedToShow(InterstitialAdInfo& slot, const sdk::AdError& error) {
  // The host has no notice of this for interstitials; the show's wait ends as "not shown".
  if (!EndPlay(slot, PlayEnd::FailedToShow)) return;
  engine::Log::Warning("OnInterstitialAdFailedToShow - error: {}", error.GetMessage());
  _isPlayingFullscreenAd = false;
}

void AdManager::OnRewardedAdLoaded(RewardedAdInfo& slot) {
  if (auto* l = Listener())
    l->OnRewardedAdLoaded(slot.AdUnitId(), slot.MediationAdapterClassName());
}

void AdManager::OnRewardedAdFailedToLoad(RewardedAdInfo& slot, const sdk::AdError& error) {
  engine::Log::Info("OnRewardedAdFailedToLoad - error: {}", error.GetMessage());
  if (auto* l = Listener()) l->OnRewardedAdFailedToLoad(slot.AdUnitId(), error.GetMessage());
  RetryLater(slot, Kind::Rewarded);
}

void AdManager::OnRewardedAdOpening(RewardedAdInfo& slot) {
  if (auto* l = Listener())
    l->OnRewardedAdShow(FullscreenPlacement(), slot.AdUnitId(), slot.AdNetwork());
}

void AdManager::OnRewardedAdFailedToShow(RewardedAdInfo& slot, const sdk::AdError&) {
  if (!EndPlay(slot, PlayEnd::FailedToShow)) return;
  // Told before the flag is cleared, so as long as the wait has not timed out, the listener hears
  // of the failure ahead of the closed callback.
  if (auto* l = Listener())
    l->OnRewardedAdFailedToShow(FullscreenPlacement(), slot.AdUnitId(), slot.AdNetwork());
  _isPlayingFullscreenAd = false;
}

void AdManager::OnRewardedAdPaid(RewardedAdInfo& slot, const sdk::AdValue& v) {
  if (auto* l = Listener())
    l->OnRewardedAdPaid(FullscreenPlacement(), slot.AdUnitId(), slot.AdNetwork(), v.Value,
                        v.CurrencyCode, v.Precision);
}

void AdManager::OnRewardedAdImpressionRecorded(RewardedAdInfo& slot) {
  if (auto* l = Listener())
    l->OnRewardedAdImpression(slot.AdPlacement(), slot.AdUnitId(), slot.AdNetwork(), -1);
}

void AdManager::OnRewardedAdClicked(RewardedAdInfo& slot) {
  if (auto* l = Listener())
    l->OnRewardedAdClicked(slot.AdPlacement(), slot.AdUnitId(), slot.MediationAdapterClassName());
}

void AdManager::OnRewardedAdClosed(RewardedAdInfo& slot) {
  if (!EndPlay(slot, PlayEnd::Closed)) return;
  _isPlayingFullscreenAd = false;
  if (auto* l = Listener()) l->OnRewardedAdClosed(slot.AdPlacement(), slot.AdUnitId());
}

void AdManager::OnOpenAdFailedToLoad(OpenAdInfo& slot, const sdk::AdError&) {
  if (auto* l = Listener())
    l->OnOpenAdFailedToLoad(slot.AdUnitId(), slot.MediationAdapterClassName());
}

void AdManager::OnOpenAdLoaded(OpenAdInfo& slot) {
  if (auto* l = Listener()) l->OnOpenAdLoaded(slot.AdUnitId(), slot.MediationAdapterClassName());
}

// Treated as the close of the open ad. The listener is not told here; ShowOpenAd does that when
// WaitForClose reports the end.
void AdManager::OnOpenAdFullScreenContent(OpenAdInfo& slot) {
  if (!EndPlay(slot, PlayEnd::Closed)) return;
  _isPlayingFullscreenAd = false;
}

void AdManager::OnOpenAdFailedToShow(OpenAdInfo& slot, const sdk::AdError&) {
  if (!EndPlay(slot, PlayEnd::FailedToShow)) return;
  if (auto* l = Listener())
    l->OnOpenAdFailedToShow(OpenPlacement(), slot.AdUnitId(), slot.MediationAdapterClassName());
  _isPlayingFullscreenAd = false;
}

void AdManager::OnOpenAdOpening(OpenAdInfo& slot) {
  if (auto* l = Listener())
    l->OnOpenAdShow(OpenPlacement(), slot.AdUnitId(), slot.MediationAdapterClassName());
}

void AdManager::OnOpenAdPaid(OpenAdInfo& slot, const sdk::AdValue& v) {
  if (auto* l = Listener())
    l->OnOpenAdPaid(OpenPlacement(), slot.AdUnitId(), slot.MediationAdapterClassName(), v.Value,
                    v.CurrencyCode, v.Precision);
}

// ---- Banner --------------------------------------------------------------------------

void AdManager::SetBannerPlacementId(const std::string& placementId) {
  // Banner notices read the placement on another thread, under this same lock.
  std::lock_guard lock(_mutex);
  _bannerAdPlacement = placementId;
}

// Lets one banner exist at a time. A failed load clears the pending flag but leaves the view in
// place, so a further request is still refused as already created until RetireBanner clears that
// flag.
void AdManager::RequestBanner() {
  if (_requestBannerPending) {
    engine::Log::Warning("Banner ad has been already requested!");
    return;
  }
  if (_isBannerAdCreated) {
    engine::Log::Warning("Banner ad is already created!");
    return;
  }
  if (_bannerAdLoaded) {
    engine::Log::Warning("Banner ad has been already loaded!");
    return;
  }
  _requestBannerPending = true;
  _requestBannerRoutine = Start(CreateBannerRoutine());
}

// Replaces the current view with a new one and starts its load. Padding and display are read after
// the wait for the network, so changes made while waiting are already in the new view.
engine::Routine AdManager::CreateBannerRoutine() {
  while (!_initializedMobileAds) co_await engine::NextFrame();
  if (_bannerView) {
    // The old view's handlers go first; a late notice from it would otherwise set the flags that
    // now belong to the new view.
    _bannerView->ClearHandlers();
    _bannerView->Destroy();
  }
  _bannerAdLoaded = false;
  _bannerView = NewBannerView();
  _isBannerAdCreated = true;
  sdk::AdRequestBuilder builder;
  if (IAdEventsListener* l = Listener()) l->BuildBannerAdRequest(&builder);
  const sdk::AdRequest request = builder.Build();
  // Handlers must be in place before LoadAd, or an early answer would be lost and the request
  // would stay pending.
  ConnectBannerHandlers(*_bannerView);
  _bannerView->LoadAd(request);
}

// The size to ask for, in density-independent units. A screen 1080 pixels wide at density 3 is 360
// units; with a horizontal padding of 20 on each side, 360 - 2 * 20 = 320 remain. Padding counts
// only when it is switched on and at least one value is not zero.
sdk::AdSize AdManager::BannerSize(const AdDisplayMetrics& m) const {
  const float d = m.Density;
  const bool padding = _isPaddingBannerAd && (_bannerPaddingX != 0 || _bannerPaddingY != 0);
  const int height = VelmothGameOpsUtils::DefaultBannerHeight(_isIPad, m);
  if (!padding) {
    if (_isUsingAdaptiveBanner)
      return sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(
          sdk::AdSize::kFullWidth);
    return {static_cast<int>(static_cast<float>(m.ScreenWidth) / d), height, false};
  }
  const float w =
      static_cast<float>(m.ScreenWidth) / d - 2.0f * static_cast<float>(_bannerPaddingX);
  if (_isUsingAdaptiveBanner)
    return sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(
        static_cast<int>(w));
  return {static_cast<int>(w), height, false};
}

namespace {

// The safe height in pixels: the safe area's, or the screen's when the area is empty.
float SafeHeight(const AdDisplayMetrics& m) {
  // The casts drop fractions, so an area less than one pixel wide or high also counts as empty.
  if (static_cast<int>(m.SafeArea.Width) == 0 || static_cast<int>(m.SafeArea.Height) == 0)
    return static_cast<float>(m.ScreenHeight);
  return m.SafeArea.Height;
}

}  // namespace

// Creates the view and records the banner's top edge in `_bannerPositionInPixels`. Two coordinate
// systems meet here: the recorded position is in pixels measured up from the bottom of the screen,
// while SetPosition takes density-independent units measured down from the top.
std::shared_ptr<sdk::BannerView> AdManager::NewBannerView() {
  const AdDisplayMetrics m = _display();
  const float d = m.Density;
  const int Hd = static_cast<int>(SafeHeight(m) / d);
  const float inset = m.SafeArea.Y;
  const bool padding = _isPaddingBannerAd && (_bannerPaddingX != 0 || _bannerPaddingY != 0);
  const float px = static_cast<float>(_bannerPaddingX), py = static_cast<float>(_bannerPaddingY);
  const sdk::AdSize size = BannerSize(m);
  std::shared_ptr<sdk::BannerView> view;
  if (_isUsingAdaptiveBanner) {
    view = _sdk.CreateBannerView(_bannerAdId, size, sdk::AdPosition::Bottom);
    const float hpx = view->GetHeightInPixels();
    if (padding) {
      const int hd = static_cast<int>(hpx / d);
      // With density 3, a safe height of 1920, no inset, a banner 150 pixels high and a vertical
      // padding of 10: hd = 50, the recorded top is 3 * (10 + 50) = 180 pixels up, and the view
      // goes to 640 - 50 - 10 = 580 units down, which is the same edge.
      _bannerPositionInPixels = {d * px, d * (py + static_cast<float>(hd)) + inset};
      view->SetPosition(_bannerPaddingX, Hd - hd - _bannerPaddingY);
    } else {
      _bannerPositionInPixels = {0, hpx + inset};
    }
    // Subscribers run before the new view is stored in `_bannerView`, so at this point they can
    // use the new position but not the view.
    OnBannerDidUpdateConfigs.Invoke();
    // A limit of 0 means none is set. With a limit of 150 pixels, a banner whose top is at 180 is
    // too tall and is made again, smaller; one whose top is at exactly 150 stays.
    if (_safeBannerTopY != 0 && _safeBannerTopY < static_cast<int>(_bannerPositionInPixels.y)) {
      // The size has to be read before the view is destroyed, as its shape is needed to scale the
      // replacement.
      const float w = view->GetWidthInPixels(), h = view->GetHeightInPixels();
      view->Destroy();
      // The height left below the limit, in density-independent units: a limit of 150 with no
      // inset at density 3 leaves 50, less the vertical padding when padding is on.
      const float room =
          (static_cast<float>(_safeBannerTopY) - inset) / d - (_isPaddingBannerAd ? py : 0.0f);
      view = BannerInSafeArea(w / d, h / d, room);
    }
  } else if (padding) {
    // A fixed size is known in advance, so the position can be worked out and announced before the
    // view exists.
    const float hh = static_cast<float>(size.Height);
    _bannerPositionInPixels = {d * px, d * (hh + py) + inset};
    OnBannerDidUpdateConfigs.Invoke();
    view = _sdk.CreateBannerView(_bannerAdId, size, _bannerPaddingX,
                                 Hd - size.Height - _bannerPaddingY);
  } else {
    view = _sdk.CreateBannerView(_bannerAdId, sdk::AdSize::Banner(), sdk::AdPosition::Bottom);
    _bannerPositionInPixels = {
        0, d * static_cast<float>(VelmothGameOpsUtils::DefaultBannerHeight(_isIPad, m)) + inset};
    OnBannerDidUpdateConfigs.Invoke();
  }
  return view;
}

// Makes a narrower banner of about the same shape that fits under the limit. `w`, `h` and
// `maxHeight` are in density-independent units, and `w` and `h` must not be zero, as both are
// divided by.
std::shared_ptr<sdk::BannerView> AdManager::BannerInSafeArea(float w, float h, float maxHeight) {
  const AdDisplayMetrics m = _display();
  const float d = m.Density;
  const float Hd = SafeHeight(m) / d;
  const float inset = m.SafeArea.Y;
  // The height never goes below 50, even when less room is left: 49.9 is cut to 49 and becomes 50.
  // For a 360 by 60 banner and a room of 50, the width below is 50 / (60 / 360) = 300.
  const float room = static_cast<int>(maxHeight) < 50 ? 50.0f : maxHeight;
  // The width at which a banner of this shape is `room` high.
  const float width = room / (h / w);
  const sdk::AdSize size = sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(
      static_cast<int>(width));
  auto view = _sdk.CreateBannerView(_bannerAdId, size, sdk::AdPosition::Bottom);
  // The height is taken from the created view, since the network chooses the height for a given
  // width and it may differ from `room`.
  const float hpx = view->GetHeightInPixels();
  _bannerPositionInPixels = {d * static_cast<float>(_bannerPaddingX),
                             d * (hpx / d + static_cast<float>(_bannerPaddingY)) + inset};
  // Centred across the full screen width: on a 360-unit screen a 300-unit banner starts at (360 -
  // 300) * 0.5 = 30.
  view->SetPosition(
      static_cast<int>((static_cast<float>(m.ScreenWidth) / d - static_cast<float>(size.Width)) *
                       0.5f),
      static_cast<int>(Hd - hpx / d - static_cast<float>(_bannerPaddingY)));
  return view;
}

void AdManager::ConnectBannerHandlers(sdk::BannerView& view) {
  std::weak_ptr<SlotLink<AdManager>> weak = _link;
  // Wraps a reaction so that it runs only while the manager is reachable through its link. The
  // generic argument list lets one wrapper serve handlers with and without a parameter.
  auto on = [weak](auto react) {
    return [weak, react](auto&&... args) {
      if (auto link = weak.lock()) link->Call([&](AdManager& m) { react(m, args...); });
    };
  };
  sdk::BannerView::Handlers h;
  h.OnBannerAdLoaded = on([](AdManager& m) { m.OnBannerAdLoaded(); });
  h.OnBannerAdLoadFailed =
      on([](AdManager& m, const sdk::AdError& e) { m.OnBannerAdLoadFailed(e); });
  h.OnAdFullScreenContentOpened = on([](AdManager& m) { m.OnBannerAdOpened(); });
  h.OnAdPaid = on([](AdManager& m, const sdk::AdValue& v) { m.OnBannerAdPaid(v); });
  view.SetHandlers(std::move(h));
}

void AdManager::OnBannerAdLoaded() {
  _requestBannerPending = false;
  _bannerAdLoaded = true;
  // Asks WatchBannerNetworkName to fetch this load's network name on a later frame. It is set
  // after `_bannerAdLoaded`, which the watcher checks as well.
  _shouldUpdateBannerAdNetworkName = true;
  if (_bannerIsAskedToBeHidden) {
    // Views are drawn from the main thread: the hide goes there.
    std::weak_ptr<SlotLink<AdManager>> weak = _link;
    _appService.RunOnMainThread([weak] {
      if (auto link = weak.lock())
        link->Call([](AdManager& m) {
          // The wish is checked again because ActiveBannerAd may have run between the notice and
          // this call.
          if (m._bannerView && m._bannerIsAskedToBeHidden) m._bannerView->Hide();
        });
    });
  }
}

void AdManager::OnBannerAdLoadFailed(const sdk::AdError& error) {
  _requestBannerPending = false;
  _bannerAdLoaded = false;
  const std::string text = error.ToString();
  engine::Log::Info("OnBannerAdFailedToLoad - error: {}", text);
  if (auto* l = Listener()) l->OnBannerAdFailedToLoad(_bannerAdId, text);
}

void AdManager::OnBannerAdOpened() {
  // The listener is called with the lock held, here and in the paid report, so a slow listener
  // holds up other threads that need `_mutex`.
  std::lock_guard lock(_mutex);
  if (auto* l = Listener())
    l->OnBannerAdClicked(_bannerAdPlacement, _bannerAdId, _bannerAdNetworkName);
}

void AdManager::OnBannerAdPaid(const sdk::AdValue& value) {
  // The whole hand-over runs under the lock, so a value is reported once, with the network
  // name of its own load, and never ahead of that load's refresh report.
  std::lock_guard lock(_mutex);
  // True once the watcher has learned the network name of the latest load. Reporting a value uses
  // that up, so the next value waits for the next load's name.
  if (_paidValueIsReady) {
    if (auto* l = Listener())
      l->OnBannerAdPaid(_bannerAdPlacement, _bannerAdId, _bannerAdNetworkName, value.Value,
                        value.CurrencyCode, value.Precision);
    _paidValueIsReady = false;
  } else {
    // The value came before the name; the watcher reports it after the refresh notice. One slot is
    // kept, so a newer value replaces one still waiting.
    _pendingBannerPaidValue = value;
  }
}

// Each frame, checks whether a banner load still needs its network name. It then reports the
// refresh and, after it, any paid value that arrived too early.
engine::Routine AdManager::WatchBannerNetworkName() {
  for (;;) {
    if (_shouldUpdateBannerAdNetworkName && _bannerView && _bannerAdLoaded) {
      // Cleared before the name is read, so a load that finishes during this pass raises it again
      // and is handled next frame.
      _shouldUpdateBannerAdNetworkName = false;
      const std::string name = _bannerView->GetResponseInfo().MediationAdapterClassName;
      // Lives only to the end of this block. It must be released before the co_await below, or the
      // lock would stay held between frames.
      std::lock_guard lock(_mutex);
      _paidValueIsReady = true;
      _bannerAdNetworkName = name;
      IAdEventsListener* l = Listener();
      if (l) l->OnBannerAdRefresh(_bannerAdPlacement, _bannerAdId, name, -1);
      if (_pendingBannerPaidValue) {
        const sdk::AdValue v = *_pendingBannerPaidValue;
        if (l)
          l->OnBannerAdPaid(_bannerAdPlacement, _bannerAdId, name, v.Value, v.CurrencyCode,
                            v.Precision);
        _pendingBannerPaidValue.reset();
        // The waiting value has used up this load's name, just as a direct report in
        // OnBannerAdPaid does.
        _paidValueIsReady = false;
      }
    }
    co_await engine::NextFrame();
  }
}

void AdManager::DeactiveBannerAd() {
  // Remembered even without a view, so that a banner which loads later is hidden by
  // OnBannerAdLoaded.
  _bannerIsAskedToBeHidden = true;
  if (_isBannerAdCreated && _bannerView) _bannerView->Hide();
}

void AdManager::ActiveBannerAd() {
  _bannerIsAskedToBeHidden = false;
  if (_isBannerAdCreated && _bannerView) _bannerView->Show();
}

// Has the banner built again with the current settings. Both flags must be cleared first, or
// RequestBanner would refuse. The old view stays until CreateBannerRoutine destroys it.
void AdManager::RetireBanner() {
  _bannerAdLoaded = false;
  _isBannerAdCreated = false;
  RequestBanner();
  OnBannerDidUpdateConfigs.Invoke();
}

void AdManager::RefreshBannerConfigs(int paddingX, int paddingY, bool adaptive) {
  // Unchanged values return early, so calling this repeatedly does not throw away a loaded banner.
  if (paddingX == _bannerPaddingX && paddingY == _bannerPaddingY &&
      adaptive == _isUsingAdaptiveBanner)
    return;
  _bannerPaddingX = paddingX;
  _bannerPaddingY = paddingY;
  _isUsingAdaptiveBanner = adaptive;
  // Without a view the values are just kept, and the first banner is built with them.
  if (_bannerView) {
    engine::Log::Info("Banner ad configs are updated! Let re-create banner ad!");
    RetireBanner();
  }
}

void AdManager::SetSafeTopAdaptiveBanner(float screenY) {
  // Compared in whole pixels: moving from 150.2 to 150.9 gives 150 both times and does not rebuild
  // the banner. The value is measured up from the bottom of the screen, like the recorded banner
  // position it is compared with.
  const int y = static_cast<int>(screenY);
  if (y == _safeBannerTopY) return;
  _safeBannerTopY = y;
  if (_isBannerAdCreated) RetireBanner();
}

}  // namespace Velmoth::GameOps
