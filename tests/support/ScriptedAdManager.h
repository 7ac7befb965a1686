#pragma once

#include <fmt/format.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "src/services/IAdManager.h"

namespace testing_support {

// IAdManager as a test scripts it. The fields say what is loaded; `calls` records every
// request and show in order ("RequestInterstitial(retry)", "ShowInterstitial(intersitial_pause,
// preload)", "ShowRewardedAd(rewarded_shop, preload)", "RequestBanner", ...). Loading
// finishes only on command (LoadInterstitial, LoadRewarded, LoadAdUnit). A show of a loaded ad
// consumes it and stays open in `shows` until the test closes it (Close, Reward), as an ad on
// screen would; a show with nothing loaded answers false at once, as the real manager does.
// The callbacks stay in `shows` after a close, so a test can deliver one twice, late or never.
class ScriptedAdManager : public Velmoth::GameOps::IAdManager {
 public:
  enum class Kind { Interstitial, AdUnitInterstitial, Rewarded, OpenAd };
  struct Show {
    Kind kind;
    std::string adUnitId;  // AdUnitInterstitial only
    std::string placement;
    bool autoPreload = false;
    Done done;
    RewardEarned reward;  // Rewarded only
    bool closed = false;
  };

  int interstitialInterval = 30;
  bool interstitialLoaded = false;
  bool interstitialFailedToLoad = false;
  bool rewardedLoaded = false;
  bool openAdLoaded = false;
  bool bannerActive = false;
  // The banner's top-left corner in screen pixels, origin bottom-left.
  engine::Vector2 bannerPosition{0, 0};
  std::map<std::string, bool> adUnitReady;

  std::vector<std::string> calls;
  std::vector<Show> shows;

  // Commands of the test.
  void LoadInterstitial() { interstitialLoaded = true; }
  void LoadRewarded() { rewardedLoaded = true; }
  void LoadAdUnit(const std::string& adUnitId) { adUnitReady[adUnitId] = true; }
  // The open show `index` (the latest by default) closes with `result`; once per show unless
  // `again`, which delivers the callback a second time as a faulty network would.
  void Close(bool result = true, int index = -1, bool again = false) {
    Show& s = At(index);
    if (s.closed && !again) return;
    s.closed = true;
    // A copy: the callback may show the next ad, which grows `shows` under it.
    Done done = s.done;
    if (done) done(result);
  }
  // The rewarded show `index` reports a reward (before its close, as the network does).
  void Reward(int index = -1) {
    RewardEarned reward = At(index).reward;
    if (reward) reward("coin", 1.0);
  }
  size_t OpenShows() const {
    size_t n = 0;
    for (const Show& s : shows) n += s.closed ? 0 : 1;
    return n;
  }
  // Raises the banner-configuration event, as a new banner size or position does.
  void UpdateBannerConfigs() { _bannerDidUpdateConfigs.Invoke(); }
  size_t BannerConfigListeners() const { return _bannerDidUpdateConfigs.Count(); }

  // IAdManager.
  Velmoth::GameOps::IAdEventsListener* AdEventsListener() const override { return _listener; }
  void SetAdEventsListener(Velmoth::GameOps::IAdEventsListener* listener) override {
    _listener = listener;
  }
  void CleanUp() override { calls.push_back("CleanUp"); }
  int InterstitialInterval() const override { return interstitialInterval; }
  void SetInterstitialInterval(int seconds) override { interstitialInterval = seconds; }
  bool IsPlayingFullscreenlAds() const override { return OpenShows() > 0; }
  const std::string& InterstitialAdId() const override { return _interstitialAdId; }
  bool IsInterstitialAdLoaded() const override { return interstitialLoaded; }
  bool IsInterstitialAdFailedToLoad() const override { return interstitialFailedToLoad; }

  const std::string& BannerAdId() const override { return _bannerAdId; }
  const std::string& BannerPlacementId() const override { return _bannerPlacementId; }
  void SetBannerPlacementId(const std::string& placementId) override {
    _bannerPlacementId = placementId;
  }
  bool IsPaddingBannerSupported() const override { return false; }
  bool IsUsingAdaptiveBanner() const override { return false; }
  int PaddingBannerY() const override { return 0; }
  int PaddingBannerX() const override { return 0; }
  bool IsBannerAdActive() const override { return bannerActive; }
  engine::Vector2 BannerPositionInPixels() const override { return bannerPosition; }
  engine::ListenerId SubscribeBannerDidUpdateConfigs(std::function<void()> listener) override {
    return _bannerDidUpdateConfigs.Subscribe(std::move(listener));
  }
  void UnsubscribeBannerDidUpdateConfigs(engine::ListenerId id) override {
    _bannerDidUpdateConfigs.Unsubscribe(id);
  }

  void SetTestDevices(const std::vector<std::string>&) override {}

  void RequestBanner() override { calls.push_back("RequestBanner"); }
  void ActiveBannerAd() override {
    calls.push_back("ActiveBannerAd");
    bannerActive = true;
  }
  void DeactiveBannerAd() override {
    calls.push_back("DeactiveBannerAd");
    bannerActive = false;
  }
  void RefreshBannerConfigs(int, int, bool) override {}
  void SetSafeTopAdaptiveBanner(float) override {}

  void RefreshInterstitialConfigs(const std::string&) override {}
  void RequestInterstitial(bool autoRetry) override {
    calls.push_back(fmt::format("RequestInterstitial({})", autoRetry ? "retry" : "once"));
  }
  void ShowInterstitial(const std::string& placementId, Done cb, bool autoPreload) override {
    calls.push_back(fmt::format("ShowInterstitial({}, {})", placementId, Preload(autoPreload)));
    OpenOrRefuse(interstitialLoaded,
                 {Kind::Interstitial, "", placementId, autoPreload, std::move(cb), nullptr});
  }
  engine::Routine WaitForInterstitialAdLoadedAndCallback(LoadWaitDone, float) override {
    co_return;
  }
  void AskToReloadMutedInterstitialAd() override {}

  bool IsInterstitialAdReady(const std::string& adUnitId) const override {
    auto it = adUnitReady.find(adUnitId);
    return it != adUnitReady.end() && it->second;
  }
  void RequestInterstitial(const std::string& adUnitId, bool autoRetry) override {
    calls.push_back(
        fmt::format("RequestInterstitial({}, {})", adUnitId, autoRetry ? "retry" : "once"));
  }
  void ShowInterstitialAd(const std::string& adUnitId, const std::string& placementId, Done cb,
                          bool autoPreload) override {
    calls.push_back(
        fmt::format("ShowInterstitialAd({}, {}, {})", adUnitId, placementId, Preload(autoPreload)));
    OpenOrRefuse(adUnitReady[adUnitId], {Kind::AdUnitInterstitial, adUnitId, placementId,
                                         autoPreload, std::move(cb), nullptr});
  }
  bool CheckInterstitialAdFailedToLoad(const std::string&) const override { return false; }
  bool CheckInterstitialAdLoaded(const std::string& adUnitId) const override {
    return IsInterstitialAdReady(adUnitId);
  }
  engine::Routine WaitForInterstitialAdLoadedAndCallback(const std::string&, LoadWaitDone,
                                                         float) override {
    co_return;
  }
  void AskToReloadMutedInterstitialAd(const std::string&) override {}

  void RefreshRewardedConfigs(const std::string&) override {}
  void RequestRewardedAd(bool autoRetry) override {
    calls.push_back(fmt::format("RequestRewardedAd({})", autoRetry ? "retry" : "once"));
  }
  void ShowRewardedAd(const std::string& placementId, RewardEarned rewardCb, Done closedCb,
                      bool autoPreload) override {
    calls.push_back(fmt::format("ShowRewardedAd({}, {})", placementId, Preload(autoPreload)));
    OpenOrRefuse(rewardedLoaded, {Kind::Rewarded, "", placementId, autoPreload, std::move(closedCb),
                                  std::move(rewardCb)});
  }
  bool IsRewardedAdLoaded() const override { return rewardedLoaded; }
  engine::Routine WaitForRewardedAdLoadedAndCallback(const std::string&, LoadWaitDone,
                                                     float) override {
    co_return;
  }

  void RefreshOpenAdConfigs(const std::string&) override {}
  bool IsOpenAdLoaded() const override { return openAdLoaded; }
  void RequestOpenAd(bool autoRetry) override {
    calls.push_back(fmt::format("RequestOpenAd({})", autoRetry ? "retry" : "once"));
  }
  void ShowOpenAd(const std::string& placementId, Done cb, bool autoPreload) override {
    calls.push_back(fmt::format("ShowOpenAd({}, {})", placementId, Preload(autoPreload)));
    OpenOrRefuse(openAdLoaded,
                 {Kind::OpenAd, "", placementId, autoPreload, std::move(cb), nullptr});
  }

 private:
  static const char* Preload(bool autoPreload) { return autoPreload ? "preload" : "no preload"; }
  Show& At(int index) {
    if (index < 0) index = static_cast<int>(shows.size()) + index;
    return shows.at(static_cast<size_t>(index));
  }
  // A loaded ad is consumed and stays open; with nothing loaded the show fails at once.
  void OpenOrRefuse(bool& loaded, Show show) {
    const bool wasLoaded = loaded;
    loaded = false;
    shows.push_back(std::move(show));
    if (!wasLoaded) Close(false);
  }

  Velmoth::GameOps::IAdEventsListener* _listener = nullptr;
  std::string _interstitialAdId = "scripted-interstitial";
  std::string _bannerAdId = "scripted-banner";
  std::string _bannerPlacementId;
  engine::Event<> _bannerDidUpdateConfigs;
};

}  // namespace testing_support
