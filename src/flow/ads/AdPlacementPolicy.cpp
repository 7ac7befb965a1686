/*
 * Decides when an ad may interrupt the game and makes the game go on afterwards. The level-end,
 * pause and game-over entries use ShowInterstitialAt, unless a watched reward or the first level
 * spares the player; it shows a loaded interstitial or requests one and continues at once. A shown
 * one goes through a notice screen to the ad manager, and its close restarts the waiting interval,
 * resumes the music and runs the continuation. The interval's end is a time in seconds, kept in
 * the preferences and cached. Close callbacks hold a weak token and do nothing once this object is
 * gone.
 */
#include "src/flow/ads/AdPlacementPolicy.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <utility>

#include "engine/canvas/RectTransform.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/prefs/Preferences.h"
#include "engine/routine/RoutineScheduler.h"
#include "src/audio/SoundManager.h"
#include "src/core/C.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GameplayController.h"
#include "src/screens/PrepareAdUI.h"
#include "src/services/IAdManager.h"
#include "src/ui/UIManager.h"

namespace Game {

namespace {

using Velmoth::Common::UI::UIManager;

// A callback that runs at most once, however often the wrapper is called.
template <class F>
auto Once(F f) {
  // The flag is shared because std::function copies what it holds: every copy of the wrapper sees
  // the same flag, so a second copy cannot fire again. It is a plain bool, so calls must not race
  // on different threads.
  auto fired = std::make_shared<bool>(false);
  return [f = std::move(f), fired](auto... args) {
    // The flag is set before f runs, so a call made from inside f is ignored too.
    if (*fired) return;
    *fired = true;
    f(args...);
  };
}

// The interstitial silences the music while it plays; the switch itself stays as it is.
void PauseMusic() {
  SoundManager* sound = SoundManager::Instance();
  if (sound && sound->IsBgmOn()) sound->PauseBGMs();
}

void ResumeMusic() {
  // The switch is read again here, so music turned off while the ad was up stays silent.
  SoundManager* sound = SoundManager::Instance();
  if (sound && sound->IsBgmOn()) sound->ResumeBGMs();
}

}  // namespace

// An empty clock function falls back to the system clock. The ad manager must outlive this object,
// since the destructor may still unsubscribe from it.
AdPlacementPolicy::AdPlacementPolicy(Velmoth::GameOps::IAdManager& ads, engine::Preferences& prefs,
                                     const PlayerProfile& profile,
                                     engine::RoutineScheduler& routines, UnixClock now)
    : engine::RoutineOwner(&routines),
      _ads(ads),
      _prefs(prefs),
      _profile(profile),
      _now(now ? std::move(now) : UnixClock(SystemUnixNow)) {}

AdPlacementPolicy::~AdPlacementPolicy() {
  // The banner listener captures this without the weak token, so it must be removed before the
  // object goes.
  ExitGameplayAdBorder();
}

int64_t AdPlacementPolicy::SystemUnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             engine::Clock::UtcNow().time_since_epoch())
      .count();
}

int AdPlacementPolicy::CurrentLevel() const {
  return _profile.CurrentLevel();
}

int64_t AdPlacementPolicy::RequireWatchAdsTimestamp() const {
  // A negative member means nothing has been read yet; after that the preferences are not parsed
  // again.
  if (_requireWatchAdsTimestamp >= 0) return _requireWatchAdsTimestamp;
  const std::string text = _prefs.GetString(KEY_REQUIRE_WATCH_ADS, "0");
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text has to be a number. For "123abc" the parser stores 123 and stops at the "a", so
  // the value is put back to 0; empty or out-of-range text also ends as 0. Zero lies far in the
  // past, so it holds no ad back.
  if (ec != std::errc() || ptr != end) {
    engine::Log::Warning("Ads: saved {} '{}' is not a whole number; reading 0",
                         KEY_REQUIRE_WATCH_ADS, text);
    value = 0;
  }
  _requireWatchAdsTimestamp = value;
  return value;
}

void AdPlacementPolicy::SetRequireWatchAdsTimestamp(int64_t timestamp) {
  // An unchanged time costs no write to the preferences.
  if (timestamp == _requireWatchAdsTimestamp) return;
  _requireWatchAdsTimestamp = timestamp;
  _prefs.SetString(KEY_REQUIRE_WATCH_ADS, std::to_string(timestamp));
  _prefs.SaveOrKeepPending();
}

bool AdPlacementPolicy::RequireWatchAds() const {
  // True means the interval is over and an ad may show. The comparison is strict: with an end time
  // of 1060 the answer is false at 1060 and true at 1061.
  return RequireWatchAdsTimestamp() < _now();
}

void AdPlacementPolicy::SetRequireWatchAds(bool value) {
  // False changes nothing. True starts a new interval, after which RequireWatchAds answers false:
  // at time 1000 with an interval of 60, the end becomes 1060.
  if (!value) return;
  SetRequireWatchAdsTimestamp(_now() + _ads.InterstitialInterval());
}

void AdPlacementPolicy::RequestInterstitial() {
  // Nothing is requested below the starting level, while an ad is already loaded, or before the
  // interval ends.
  if (CurrentLevel() >= C::AdsConfig::LevelShowAd && !_ads.IsInterstitialAdLoaded() &&
      RequireWatchAds())
    _ads.RequestInterstitial(true);
}

bool AdPlacementPolicy::IsInterstitialAdLoaded() const {
  return _ads.IsInterstitialAdLoaded();
}

bool AdPlacementPolicy::CanShownInterstitialAd(int condition) const {
  // The condition is the lowest level that qualifies: with 3, level 3 passes and level 2 does not.
  return CurrentLevel() >= condition && _ads.IsInterstitialAdLoaded() && RequireWatchAds();
}

void AdPlacementPolicy::ShowInterstitial(std::string_view placementId,
                                         std::function<void()> onClosed) {
  // onClosed is not run on this path. ShowInterstitialAt tests the interval beforehand, so its
  // continuation is not lost here.
  if (!RequireWatchAds()) {
    engine::Log::Debug("Ads: no interstitial at '{}' before the interval ends", placementId);
    return;
  }
  // Paused before the notice appears, so the music is silent during the notice as well as the ad.
  PauseMusic();
  std::weak_ptr<bool> alive = _alive;
  // The reported bool is ignored: the game goes on whether or not the ad was shown. The interval
  // restarts before onClosed runs, so a continuation that asks about ads already meets the new
  // interval.
  auto closed = Once([this, alive, onClosed = std::move(onClosed)](bool) {
    if (alive.expired()) return;
    SetRequireWatchAds(true);
    ResumeMusic();
    if (onClosed) onClosed();
  });
  // The placement is copied into a string because the notice runs this later, when the caller's
  // view may no longer be valid.
  ShowPrepareAdUI([this, alive, placement = std::string(placementId), closed] {
    if (alive.expired()) return;
    _ads.ShowInterstitial(placement, closed, true);
  });
}

void AdPlacementPolicy::ShowPrepareAdUI(std::function<void()> onReady) {
  UIManager* manager = UIManager::Instance();
  auto* screen = manager ? manager->ShowUIOnTop<PrepareAdUI>(PrepareAdUI::Name) : nullptr;
  if (!screen) {
    // The ad matters more than its notice: without the screen it shows at once.
    engine::Log::Warning("Ads: no {} to show; the interstitial comes at once", PrepareAdUI::Name);
    onReady();
    return;
  }
  // Wrapped so that a screen reporting ready twice still leads to one ad.
  screen->Setup(Once(std::move(onReady)), PrepareAdDelay);
}

void AdPlacementPolicy::RequestRewardedAd() {
  if (!_ads.IsRewardedAdLoaded()) _ads.RequestRewardedAd(true);
}

bool AdPlacementPolicy::IsRewardedAdLoaded() const {
  return _ads.IsRewardedAdLoaded();
}

// The two callbacks share one flag on the heap, which outlives this call. The reward callback sets
// it and the close callback passes it on, so closing without a reward reported by then gives
// false.
void AdPlacementPolicy::ShowRewardedAd(std::string_view placementId,
                                       std::function<void(bool earned)> onClosed) {
  // The reward notice may come on the network's thread; it is only recorded there.
  auto earned = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<bool> alive = _alive;
  _ads.ShowRewardedAd(
      std::string(placementId), [earned](const std::string&, double) { earned->store(true); },
      Once([alive, earned, onClosed = std::move(onClosed)](bool) {
        if (alive.expired()) return;
        if (onClosed) onClosed(earned->load());
      }),
      true);
}

void AdPlacementPolicy::StartRequestBanner(float delaySeconds) {
  StartRoutine(DelayRequestBanner(delaySeconds));
}

engine::Routine AdPlacementPolicy::DelayRequestBanner(float delay) {
  // A delay of zero or less requests the banner without waiting.
  if (delay > 0) co_await engine::Seconds(delay);
  _ads.RequestBanner();
}

bool AdPlacementPolicy::IsLoadInterstitialAd(const std::string& adUnitId) const {
  return _ads.IsInterstitialAdReady(adUnitId);
}

void AdPlacementPolicy::RequestIntersitial(const std::string& adUnitId) {
  _ads.RequestInterstitial(adUnitId, true);
}

// Unlike the overload without an ad unit, this one checks no interval, shows no notice, leaves the
// music alone and does not restart the interval. The callback receives the manager's bool.
void AdPlacementPolicy::ShowInterstitial(const std::string& adUnitId, std::string_view placementId,
                                         std::function<void(bool shown)> cb) {
  std::weak_ptr<bool> alive = _alive;
  _ads.ShowInterstitialAd(adUnitId, std::string(placementId),
                          Once([alive, cb = std::move(cb)](bool shown) {
                            if (alive.expired()) return;
                            if (cb) cb(shown);
                          }),
                          false);
}

void AdPlacementPolicy::InitializeGameAd() {
  // RemoveAds is looked at for the banner only; the interstitial request applies its own level and
  // interval conditions.
  if (!_profile.RemoveAds()) _ads.RequestBanner();
  RequestInterstitial();
}

bool AdPlacementPolicy::IsBannerAdActive() const {
  return _ads.IsBannerAdActive();
}

void AdPlacementPolicy::ShowBanner() {
  _ads.ActiveBannerAd();
}

void AdPlacementPolicy::HideBanner() {
  _ads.DeactiveBannerAd();
}

void AdPlacementPolicy::ShowInterstitialAt(int threshold, std::string_view placementId,
                                           std::function<void()> then) {
  // Wrapped once for both paths below, and an empty continuation is accepted.
  auto once = Once([then = std::move(then)] {
    if (then) then();
  });
  if (CanShownInterstitialAd(threshold)) {
    ShowInterstitial(placementId, once);
    return;
  }
  // The game does not wait for this request; it serves a later placement, which may then find an
  // ad loaded.
  RequestInterstitial();
  once();
}

void AdPlacementPolicy::LevelCompleteContinue(bool rewardWatched,
                                              std::function<void()> loadNextLevel) {
  // A player who has just watched a rewarded ad goes straight on, without an interstitial on top
  // and without requesting one.
  if (rewardWatched) {
    if (loadNextLevel) loadNextLevel();
    return;
  }
  ShowInterstitialAt(C::AdsConfig::AdsGameCompleteCondition,
                     C::AdsConfig::PLACEMENT_INTERSTITIAL_LEVEL_COMPLETE, std::move(loadNextLevel));
}

void AdPlacementPolicy::LevelCompleteHome(std::function<void()> goHome) {
  // On level 1 or below the player goes home with neither an ad nor a request, whatever the
  // threshold is.
  if (CurrentLevel() <= 1) {
    if (goHome) goHome();
    return;
  }
  ShowInterstitialAt(C::AdsConfig::AdsGameCompleteCondition,
                     C::AdsConfig::PLACEMENT_INTERSTITIAL_LEVEL_COMPLETE, std::move(goHome));
}

void AdPlacementPolicy::PauseRestart(std::function<void()> restart) {
  // Leaving from pause uses the game-over threshold but reports its own placement.
  ShowInterstitialAt(C::AdsConfig::AdsGameOverCondition, C::AdsConfig::PLACEMENT_INTERSTITIAL_PAUSE,
                     std::move(restart));
}

void AdPlacementPolicy::PauseHome(std::function<void()> goHome) {
  ShowInterstitialAt(C::AdsConfig::AdsGameOverCondition, C::AdsConfig::PLACEMENT_INTERSTITIAL_PAUSE,
                     std::move(goHome));
}

void AdPlacementPolicy::GameOverClose(bool rewardWatched, std::function<void()> replay) {
  // Same rule as after a win: a watched reward replaces the interstitial.
  if (rewardWatched) {
    if (replay) replay();
    return;
  }
  ShowInterstitialAt(C::AdsConfig::AdsGameOverCondition,
                     C::AdsConfig::PLACEMENT_INTERSTITIAL_GAME_OVER, std::move(replay));
}

// Empty when there is no game area or a screen point cannot be mapped into it.
std::optional<float> AdPlacementPolicy::BannerBorderOffset() const {
  UIManager* manager = UIManager::Instance();
  engine::RectTransform* area = manager ? manager->GameRect() : nullptr;
  if (!area) return std::nullopt;
  // The area's own canvas maps screen points: through the UI camera when that camera draws
  // it, directly for an overlay canvas, whose world units are pixels.
  engine::Vector2 banner;
  engine::Vector2 origin;
  // Both points go through the same mapping, so the area's own origin cancels out in the
  // difference. With the banner at local y -860 and the screen's origin at -960, the offset is
  // 100.
  if (!area->ScreenPointToLocal(_ads.BannerPositionInPixels(), banner) ||
      !area->ScreenPointToLocal({0, 0}, origin))
    return std::nullopt;
  return std::fabs(banner.y - origin.y);
}

void AdPlacementPolicy::EnterGameplayAdBorder(GameplayController& controller) {
  _gameplay = &controller;
  // Zero means not subscribed. Entering again swaps the controller but keeps the one subscription.
  if (_gameplayBorderListener == 0)
    _gameplayBorderListener =
        _ads.SubscribeBannerDidUpdateConfigs([this] { RefreshGameplayAdBorder(); });
  // The listener only reports later changes, so the present banner position is applied right away.
  RefreshGameplayAdBorder();
}

void AdPlacementPolicy::ExitGameplayAdBorder() {
  if (_gameplayBorderListener != 0) _ads.UnsubscribeBannerDidUpdateConfigs(_gameplayBorderListener);
  // Zeroed so that a second exit, such as the destructor's, does not unsubscribe again.
  _gameplayBorderListener = 0;
  _gameplay = nullptr;
}

void AdPlacementPolicy::RefreshGameplayAdBorder() {
  GameplayController* controller = _gameplay.Get();
  // A banner update may arrive after the controller is gone; there is then nothing to move.
  if (!controller) return;
  const std::optional<float> offset = BannerBorderOffset();
  // The controller keeps the border it had.
  if (!offset) {
    engine::Log::Warning("Ads: the banner border cannot be placed without the game area");
    return;
  }
  controller->SetAdBorderPosition(*offset);
}

}  // namespace Game
