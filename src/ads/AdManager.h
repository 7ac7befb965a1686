#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "sdk/ads/AdTypes.h"
#include "src/ads/AdDisplayMetrics.h"
#include "src/ads/InterstitialAdInfo.h"
#include "src/ads/OpenAdInfo.h"
#include "src/ads/RewardedAdInfo.h"
#include "src/ads/SlotLink.h"
#include "src/services/IAdManager.h"

namespace sdk {
class BannerView;
class MobileAds;
}  // namespace sdk

namespace Velmoth::GameOps {

class IMainAppService;

// The only object that talks to the ad network: one slot per full-screen ad unit (the
// default interstitial, the rewarded and the app-open slots, and interstitial slots made
// for further ad unit ids), and the banner at the bottom of the screen.
//
// Loads: a unit that is Loaded or Loading is not loaded again; a reload after a show waits
// for the shown ad's revenue notice (at most DURATION_FULLSCREEN_AD_PAID_EVENT_EXPIRED s);
// failed interstitial and rewarded loads with autoRetry retry after 2, 4, 8 … 64 s. Shows
// take the app's input away until the ad has closed; on a muted device an ad loaded with
// sound plays only from Google or Facebook adapters, others are discarded. A show ends with
// its first close (or failed show): duplicates are ignored, a rewarded show waits up to
// kLateRewardWaitSeconds after the close for a late reward and grants at most once, and a
// show the network never closes ends after kShowAnswerTimeoutSeconds as a close without
// reward. Every notice goes to AdEventsListener (the app host).
//
// Life cycle: the app host makes it once at start-up and destroys it at its own end; the
// network (sdk::MobileAds) outlives it. Its routines run on the host. Threads: main thread;
// the network's notices come on its worker and touch only atomic or locked fields there, and
// the retry step goes to RunOnMainThread.
class AdManager : public IAdManager,
                  public InterstitialAdListener,
                  public RewardedAdListener,
                  public OpenAdListener {
 public:
  static constexpr int DURATION_FULLSCREEN_AD_PAID_EVENT_EXPIRED = 5;
  // Real seconds a show may go without any close before the game goes on without it.
  static constexpr float kShowAnswerTimeoutSeconds = 90;
  // Real seconds a rewarded show waits after its close for a reward notice still on its way.
  static constexpr float kLateRewardWaitSeconds = 1;

  AdManager(bool enablePaddingBanner, bool useAdaptiveBanner, std::string bannerAdId,
            std::string interstitialAdId, std::string rewardedAdId, std::string openAdId,
            IMainAppService& appService, bool hideBannerWhenAppPaused,
            bool hideBannerWhenAppLowPerformance, bool pauseAppOnBackgroundIOS, sdk::MobileAds& sdk,
            AdDisplay display = {});
  ~AdManager() override;
  AdManager(const AdManager&) = delete;
  AdManager& operator=(const AdManager&) = delete;

  // IAdManager.
  IAdEventsListener* AdEventsListener() const override { return _adEventsListener; }
  void SetAdEventsListener(IAdEventsListener* listener) override { _adEventsListener = listener; }
  void CleanUp() override {}
  int InterstitialInterval() const override { return _interstitialInterval; }
  void SetInterstitialInterval(int seconds) override { _interstitialInterval = seconds; }
  bool IsPlayingFullscreenlAds() const override { return _isPlayingFullscreenAd; }
  const std::string& InterstitialAdId() const override;
  bool IsInterstitialAdLoaded() const override;
  bool IsInterstitialAdFailedToLoad() const override;

  const std::string& BannerAdId() const override { return _bannerAdId; }
  const std::string& BannerPlacementId() const override { return _bannerAdPlacement; }
  void SetBannerPlacementId(const std::string& placementId) override;
  bool IsPaddingBannerSupported() const override { return true; }
  bool IsUsingAdaptiveBanner() const override { return _isUsingAdaptiveBanner; }
  int PaddingBannerY() const override { return _bannerPaddingY; }
  int PaddingBannerX() const override { return _bannerPaddingX; }
  bool IsBannerAdActive() const override { return _isBannerAdCreated && _bannerAdLoaded; }
  engine::Vector2 BannerPositionInPixels() const override { return _bannerPositionInPixels; }
  engine::ListenerId SubscribeBannerDidUpdateConfigs(std::function<void()> listener) override {
    return OnBannerDidUpdateConfigs.Subscribe(std::move(listener));
  }
  void UnsubscribeBannerDidUpdateConfigs(engine::ListenerId id) override {
    OnBannerDidUpdateConfigs.Unsubscribe(id);
  }

  void SetTestDevices(const std::vector<std::string>& deviceIds) override;

  void RequestBanner() override;
  void ActiveBannerAd() override;
  void DeactiveBannerAd() override;
  void RefreshBannerConfigs(int paddingX, int paddingY, bool adaptive) override;
  void SetSafeTopAdaptiveBanner(float screenY) override;

  void RefreshInterstitialConfigs(const std::string& adUnitId) override;
  void RequestInterstitial(bool autoRetry) override;
  void ShowInterstitial(const std::string& placementId, Done cb, bool autoPreload) override;
  engine::Routine WaitForInterstitialAdLoadedAndCallback(LoadWaitDone cb, float timeout) override;
  void AskToReloadMutedInterstitialAd() override {}

  bool IsInterstitialAdReady(const std::string& adUnitId) const override;
  void RequestInterstitial(const std::string& adUnitId, bool autoRetry) override;
  void ShowInterstitialAd(const std::string& adUnitId, const std::string& placementId, Done cb,
                          bool autoPreload) override;
  bool CheckInterstitialAdFailedToLoad(const std::string& adUnitId) const override;
  bool CheckInterstitialAdLoaded(const std::string& adUnitId) const override;
  engine::Routine WaitForInterstitialAdLoadedAndCallback(const std::string& adUnitId,
                                                         LoadWaitDone cb, float timeout) override;
  void AskToReloadMutedInterstitialAd(const std::string&) override {}

  void RefreshRewardedConfigs(const std::string& adUnitId) override;
  void RequestRewardedAd(bool autoRetry) override;
  void ShowRewardedAd(const std::string& placementId, RewardEarned rewardCb, Done closedCb,
                      bool autoPreload) override;
  bool IsRewardedAdLoaded() const override;
  engine::Routine WaitForRewardedAdLoadedAndCallback(const std::string& adUnitId, LoadWaitDone cb,
                                                     float timeout) override;

  void RefreshOpenAdConfigs(const std::string& adUnitId) override;
  bool IsOpenAdLoaded() const override;
  void RequestOpenAd(bool autoRetry) override;
  void ShowOpenAd(const std::string& placementId, Done cb, bool autoPreload) override;

  // Beyond the interface.
  bool IsMobileAdsInitialized() const { return _initializedMobileAds; }
  bool IsPaddingBannerAd() const { return _isPaddingBannerAd; }
  bool IsBannerAdCreated() const { return _isBannerAdCreated; }
  // The slot of an ad unit id, or null.
  FullscreenAdInfo* FindSlot(const std::string& adUnitId) const;
  InterstitialAdInfo& DefaultInterstitialSlot() { return *_interstitialAdInfo; }
  RewardedAdInfo& RewardedSlot() { return *_rewardedAdInfo; }
  OpenAdInfo& OpenSlot() { return *_openAdInfo; }

  // The load requests every public request goes through (delay in seconds).
  void LoadInterstitialAd(const std::string& adUnitId, bool autoRetry, float delay);
  void LoadRewardedAd(const std::string& adUnitId, bool autoRetry, float delay);
  void LoadOpenAd(const std::string& adUnitId, bool autoRetry, float delay);

  engine::Event<> OnBannerDidUpdateConfigs;

  // Slot notices (the network's worker).
  void OnInterstitialAdLoaded(InterstitialAdInfo& slot) override;
  void OnInterstitialAdFailedToLoad(InterstitialAdInfo& slot, const sdk::AdError& error) override;
  void OnInterstitialAdOpened(InterstitialAdInfo&) override {}
  void OnInterstitialAdPaid(InterstitialAdInfo& slot, const sdk::AdValue& value) override;
  void OnInterstitialAdClosed(InterstitialAdInfo& slot) override;
  void OnInterstitialAdImpressionRecorded(InterstitialAdInfo& slot) override;
  void OnInterstitialAdClicked(InterstitialAdInfo& slot) override;
  void OnInterstitialAdFailedToShow(InterstitialAdInfo& slot, const sdk::AdError& error) override;
  void OnRewardedAdLoaded(RewardedAdInfo& slot) override;
  void OnRewardedAdFailedToLoad(RewardedAdInfo& slot, const sdk::AdError& error) override;
  void OnRewardedAdOpening(RewardedAdInfo& slot) override;
  void OnRewardedAdFailedToShow(RewardedAdInfo& slot, const sdk::AdError& error) override;
  void OnRewardedAdPaid(RewardedAdInfo& slot, const sdk::AdValue& value) override;
  void OnRewardedAdImpressionRecorded(RewardedAdInfo& slot) override;
  void OnRewardedAdClicked(RewardedAdInfo& slot) override;
  void OnRewardedAdClosed(RewardedAdInfo& slot) override;
  void OnOpenAdFailedToLoad(OpenAdInfo& slot, const sdk::AdError& error) override;
  void OnOpenAdLoaded(OpenAdInfo& slot) override;
  void OnOpenAdFullScreenContent(OpenAdInfo& slot) override;
  void OnOpenAdFailedToShow(OpenAdInfo& slot, const sdk::AdError& error) override;
  void OnOpenAdOpening(OpenAdInfo& slot) override;
  void OnOpenAdPaid(OpenAdInfo& slot, const sdk::AdValue& value) override;

 private:
  enum class Kind { Interstitial, Rewarded, AppOpen };
  // How a play ended: not started, closed, failed to show, or given up on.
  enum class PlayEnd { NotPlayed, Closed, FailedToShow, TimedOut };
  using PlayDone = std::function<void(PlayEnd)>;
  struct RewardedShow;

  engine::RoutineHandle Start(engine::Routine routine);
  void Load(Kind kind, const std::string& adUnitId, bool autoRetry, float delay);
  engine::Routine LoadRoutine(FullscreenAdInfo* slot, Kind kind, float delay);
  void RetryLater(FullscreenAdInfo& slot, Kind kind);
  void ShowSlot(FullscreenAdInfo& slot, const std::string& placementId, PlayDone done,
                std::function<void()> startShowing);
  void Play(FullscreenAdInfo& slot, const std::string& placementId, bool muted, PlayDone done,
            const std::function<void()>& startShowing);
  engine::Routine WaitForClose(FullscreenAdInfo* slot, PlayDone done);
  engine::Routine WaitForLateReward(std::shared_ptr<RewardedShow> show,
                                    std::function<void()> finish);
  engine::Routine WaitForSlot(FullscreenAdInfo* slot, LoadWaitDone cb, float timeout);
  // Ends the open show of `slot` (the first close or failed show); false for duplicates.
  bool EndPlay(FullscreenAdInfo& slot, PlayEnd end);
  void Rekey(FullscreenAdInfo& slot, const std::string& adUnitId);
  std::string FullscreenPlacement() const;
  std::string OpenPlacement() const;
  IAdEventsListener* Listener() const { return _adEventsListener; }

  // Banner.
  engine::Routine CreateBannerRoutine();
  engine::Routine WatchBannerNetworkName();
  sdk::AdSize BannerSize(const AdDisplayMetrics& m) const;
  std::shared_ptr<sdk::BannerView> NewBannerView();
  std::shared_ptr<sdk::BannerView> BannerInSafeArea(float w, float h, float maxHeight);
  void ConnectBannerHandlers(sdk::BannerView& view);
  void OnBannerAdLoaded();
  void OnBannerAdLoadFailed(const sdk::AdError& error);
  void OnBannerAdOpened();
  void OnBannerAdPaid(const sdk::AdValue& value);
  void RetireBanner();

  bool _isIPad = false;
  int _interstitialInterval = 0;
  engine::Vector2 _bannerPositionInPixels{0, 0};
  bool _isBannerAdCreated = false;
  std::atomic<IAdEventsListener*> _adEventsListener{nullptr};
  std::string _bannerAdId;
  std::string _bannerAdPlacement;
  int _safeBannerTopY = 0;
  engine::RoutineHandle _checkingSoundSwitch;
  std::atomic<bool> _isPlayingFullscreenAd{false};
  std::string _fullscreenAdPlacementId;
  std::string _openAdPlacementId;
  std::unique_ptr<InterstitialAdInfo> _interstitialAdInfo;
  std::map<std::string, FullscreenAdInfo*> _allFullscreenAds;
  std::vector<std::unique_ptr<FullscreenAdInfo>> _extraSlots;
  std::atomic<bool> _initializedMobileAds{false};
  IMainAppService& _appService;
  sdk::MobileAds& _sdk;
  AdDisplay _display;

  std::shared_ptr<sdk::BannerView> _bannerView;
  std::string _bannerAdNetworkName;
  std::atomic<bool> _bannerAdLoaded{false};
  std::atomic<bool> _shouldUpdateBannerAdNetworkName{false};
  // A banner creation is pending: set by RequestBanner, cleared by the loaded and
  // load-failed notices (on the worker).
  std::atomic<bool> _requestBannerPending{false};
  engine::RoutineHandle _requestBannerRoutine;
  std::optional<sdk::AdValue> _pendingBannerPaidValue;
  bool _paidValueIsReady = false;
  std::atomic<bool> _bannerIsAskedToBeHidden{false};
  bool _isUsingAdaptiveBanner = false;
  bool _isPaddingBannerAd = false;
  int _bannerPaddingX = 0;
  int _bannerPaddingY = 0;

  std::unique_ptr<RewardedAdInfo> _rewardedAdInfo;
  std::unique_ptr<OpenAdInfo> _openAdInfo;

  // Guards the texts notices read on the worker (placements, the banner's network name)
  // and the banner's revenue hand-over (_pendingBannerPaidValue, _paidValueIsReady).
  mutable std::mutex _mutex;
  // What the worker and main-thread hand-overs reach the manager through.
  std::shared_ptr<SlotLink<AdManager>> _link;
  // The per-play records of how each slot's open show ended, read by its close wait.
  std::map<FullscreenAdInfo*, std::shared_ptr<std::atomic<int>>> _playEnds;
  std::vector<engine::RoutineHandle> _routines;
};

}  // namespace Velmoth::GameOps
