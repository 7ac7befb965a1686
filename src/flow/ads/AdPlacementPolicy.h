#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineOwner.h"
#include "engine/scene/SceneRef.h"
#include "src/flow/rules/IAdPlacements.h"

namespace engine {
class Preferences;
class RoutineScheduler;
}  // namespace engine

namespace Velmoth::GameOps {
class IAdManager;
}

namespace Game {

class GameplayController;
class PlayerProfile;

// Where and how often the game shows ads, over the ad manager that loads, shows and retries
// them. These are the game flow's ad operations: the game flow owns the one policy of the
// run and hands it to play as its IAdPlacements.
//
// What the policy adds to the manager:
// - pacing: the next moment a paced interstitial may show, in Unix seconds, kept under
//   "REQUIRE_WATCH_ADS" (decimal text, "0" when absent) so it holds across restarts; each
//   paced interstitial that closes (or fails to show) moves it to now + the manager's
//   InterstitialInterval, and another is allowed only once now is past it (strictly);
// - level thresholds: the profile's current level against C::AdsConfig's thresholds;
// - the paced interstitial's order: music paused (when on), "PrepareAdUI" for
//   PrepareAdDelay seconds, the ad, then pacing restarted, music resumed and the caller's
//   continuation;
// - the placement points, each an operation taking its continuation, run exactly once;
// - the banner border: while a state is active (EnterGameplayAdBorder), the play
//   controller's bottom border follows the banner on every banner-configuration change.
//
// Every callback handed in runs at most once, even when the manager calls back twice; a
// callback the manager delivers after the policy is gone is dropped. The manager bounds its
// own waits, so the policy keeps no timers of its own. Main thread only; the manager's
// callbacks arrive there (a rewarded show's reward notice may come from the network's
// thread and is only recorded). `ads`, `prefs`, `profile` and `routines` must outlive the
// policy; the screen manager and sound manager are reached through their instances when
// needed and may be missing (no loading screen, no music then).
class AdPlacementPolicy : public IAdPlacements, private engine::RoutineOwner {
 public:
  // Unix seconds (UTC) now.
  using UnixClock = std::function<int64_t()>;

  static constexpr std::string_view KEY_REQUIRE_WATCH_ADS = "REQUIRE_WATCH_ADS";
  // Seconds of "PrepareAdUI" before a paced interstitial.
  static constexpr float PrepareAdDelay = 1.5f;
  // The remaining-ads figure of the watch-ad buttons: ads are never rationed.
  static constexpr int AdRemaining = 10;

  AdPlacementPolicy(Velmoth::GameOps::IAdManager& ads, engine::Preferences& prefs,
                    const PlayerProfile& profile, engine::RoutineScheduler& routines,
                    UnixClock now = SystemUnixNow);
  ~AdPlacementPolicy() override;
  AdPlacementPolicy(const AdPlacementPolicy&) = delete;
  AdPlacementPolicy& operator=(const AdPlacementPolicy&) = delete;

  // engine::Clock's UTC now in whole Unix seconds.
  static int64_t SystemUnixNow();

  // The stored next moment (cached after the first read). Saved text that is not a whole
  // number reads as 0, with a warning: a damaged key must not stop ads for good.
  int64_t RequireWatchAdsTimestamp() const;
  // Caches, stores and saves at once, unless the value is the cached one.
  void SetRequireWatchAdsTimestamp(int64_t timestamp);
  // Now is past the stored moment.
  bool RequireWatchAds() const;
  // True starts the interval: the moment becomes now + InterstitialInterval. Nothing in the
  // game writes false; it leaves the moment as it is.
  void SetRequireWatchAds(bool value);

  // IAdPlacements.
  void RequestInterstitial() override;
  bool CanShownInterstitialAd(int condition) const override;
  void ShowInterstitial(std::string_view placementId, std::function<void()> onClosed) override;
  void RequestRewardedAd() override;
  bool IsRewardedAdLoaded() const override;
  // Shows with automatic reload; `onClosed(earned)` once, when the ad closes (false at once
  // when none is loaded). No loading screen, music untouched.
  void ShowRewardedAd(std::string_view placementId,
                      std::function<void(bool earned)> onClosed) override;
  int GetAdRemaining() const override { return AdRemaining; }
  void StartRequestBanner(float delaySeconds) override;

  bool IsInterstitialAdLoaded() const;

  // The interstitial of another ad unit (the app-open one at boot): not paced, no loading
  // screen, music untouched, pacing moment unchanged, no automatic reload.
  bool IsLoadInterstitialAd(const std::string& adUnitId) const;
  void RequestIntersitial(const std::string& adUnitId);
  void ShowInterstitial(const std::string& adUnitId, std::string_view placementId,
                        std::function<void(bool shown)> cb);

  // At boot, after the app-open step: the banner at once (unless the player removed ads),
  // then RequestInterstitial().
  void InitializeGameAd();
  bool IsBannerAdActive() const;
  void ShowBanner();
  void HideBanner();

  // The placement points: each shows the paced interstitial of its placement when
  // CanShownInterstitialAd(threshold) holds and runs `then` once it has closed; otherwise
  // it asks for an interstitial and runs `then` at once. A skipped point neither shows nor
  // asks, and runs `then` at once.
  void ShowInterstitialAt(int threshold, std::string_view placementId, std::function<void()> then);
  // Skipped when a rewarded ad was watched on the level-complete screen.
  void LevelCompleteContinue(bool rewardWatched, std::function<void()> loadNextLevel);
  // Skipped while the current level is 1 or less.
  void LevelCompleteHome(std::function<void()> goHome);
  void PauseRestart(std::function<void()> restart);
  void PauseHome(std::function<void()> goHome);
  // Skipped when a rewarded ad was watched on the game-over screen.
  void GameOverClose(bool rewardWatched, std::function<void()> replay);

  // The banner's height in the screen manager's game-area units: the banner's pixel
  // position and the screen point (0, 0) taken into the game area's local points (through
  // the UI camera where the area's canvas is drawn by one), and the vertical distance
  // between them. None without a screen manager or game area, or when a point cannot be
  // mapped.
  std::optional<float> BannerBorderOffset() const;
  // While play is active: follow the banner-configuration event and refresh at once. A
  // second Enter replaces the controller. Exit stops following (also done on destruction).
  void EnterGameplayAdBorder(GameplayController& controller);
  void ExitGameplayAdBorder();
  // Gives the offset to the play controller's SetAdBorderPosition, when there is one.
  void RefreshGameplayAdBorder();

 private:
  engine::Routine DelayRequestBanner(float delay);
  void ShowPrepareAdUI(std::function<void()> onReady);
  int CurrentLevel() const;

  Velmoth::GameOps::IAdManager& _ads;
  engine::Preferences& _prefs;
  const PlayerProfile& _profile;
  UnixClock _now;
  // -1 until the stored moment is first read.
  mutable int64_t _requireWatchAdsTimestamp = -1;
  engine::SceneRef<GameplayController> _gameplay;
  engine::ListenerId _gameplayBorderListener = 0;
  // Callbacks the manager delivers late find this expired once the policy is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Game
