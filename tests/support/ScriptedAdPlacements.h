#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/flow/rules/IAdPlacements.h"

namespace testing_support {

// IAdPlacements as a test scripts it: the fields say what the ads do, `calls` records
// every request and show in order ("RequestInterstitial", "ShowInterstitial(intersitial_pause)",
// "ShowRewardedAd(rewarded_game_over)", "StartRequestBanner(0.5)"). Callbacks run at once,
// or, with holdCallbacks, wait for FinishAds() as a real ad that stays on screen would.
class ScriptedAdPlacements : public Game::IAdPlacements {
 public:
  // What the rewarded ad does once shown: pays (closes with true), is skipped by the
  // player (closes with false), or fails to show (closes with false, never on screen).
  enum class Rewarded { Pays, Skipped, FailsToShow };

  // The current level the thresholds of CanShownInterstitialAd are compared with.
  int level = 1;
  // An interstitial is loaded and the pacing interval has passed: together they decide
  // whether the interstitial is shown.
  bool interstitialLoaded = true;
  bool pacingAllows = true;
  bool rewardedLoaded = true;
  Rewarded rewarded = Rewarded::Pays;
  int remainingAd = 10;
  bool holdCallbacks = false;

  std::vector<std::string> calls;
  // Placements actually on screen, in order (a refused or failed show is not).
  std::vector<std::string> shown;

  void RequestInterstitial() override { calls.push_back("RequestInterstitial"); }
  void RequestRewardedAd() override { calls.push_back("RequestRewardedAd"); }
  bool CanShownInterstitialAd(int condition) const override {
    return level >= condition && interstitialLoaded && pacingAllows;
  }
  void ShowInterstitial(std::string_view placementId, std::function<void()> onClosed) override {
    calls.push_back(fmt::format("ShowInterstitial({})", placementId));
    // As the real policy: without the pacing's leave nothing shows and nobody is called.
    if (!pacingAllows) return;
    if (interstitialLoaded) shown.emplace_back(placementId);
    Run([onClosed = std::move(onClosed)] {
      if (onClosed) onClosed();
    });
  }
  bool IsRewardedAdLoaded() const override { return rewardedLoaded; }
  void ShowRewardedAd(std::string_view placementId, std::function<void(bool)> onClosed) override {
    calls.push_back(fmt::format("ShowRewardedAd({})", placementId));
    if (rewarded != Rewarded::FailsToShow) shown.emplace_back(placementId);
    const bool earned = rewarded == Rewarded::Pays;
    Run([onClosed = std::move(onClosed), earned] {
      if (onClosed) onClosed(earned);
    });
  }
  int GetAdRemaining() const override { return remainingAd; }
  void StartRequestBanner(float delaySeconds) override {
    calls.push_back(fmt::format("StartRequestBanner({})", delaySeconds));
  }

  // Closes every held ad, oldest first (also those a callback shows meanwhile).
  void FinishAds() {
    while (!_held.empty()) {
      auto next = std::move(_held.front());
      _held.erase(_held.begin());
      next();
    }
  }
  size_t HeldCount() const { return _held.size(); }

 private:
  void Run(std::function<void()> close) {
    if (holdCallbacks)
      _held.push_back(std::move(close));
    else
      close();
  }

  std::vector<std::function<void()>> _held;
};

}  // namespace testing_support
