#pragma once

#include <functional>
#include <string_view>

#include "src/flow/rules/IAdPlacements.h"
#include "src/flow/rules/IBoosterOffer.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/TrackGameSessionData.h"

namespace Game {

// The services play is handed during a level report, where the bot plays alone and offline:
// no ad is ever loaded (as in this build's game, which has no ad manager), the gameplay
// events go nowhere but the attempt's record, and a booster offer closes at once without a
// purchase (the report plays with the stock each run starts with). Main thread.
class ReportServices : public IAdPlacements, public IBoosterOffer, public IGameplayEvents {
 public:
  void RequestInterstitial() override {}
  void RequestRewardedAd() override {}
  bool CanShownInterstitialAd(int) const override { return false; }
  void ShowInterstitial(std::string_view, std::function<void()>) override {}
  bool IsRewardedAdLoaded() const override { return false; }
  void ShowRewardedAd(std::string_view, std::function<void(bool)> onClosed) override;
  int GetAdRemaining() const override { return 0; }
  void StartRequestBanner(float) override {}

  void ShowNotEnoughBooster(ResourceID type, std::function<void()> onComplete) override;

  void TrackGameStart(int level, std::string_view source) override;
  void TrackGameEnd(std::string_view) override {}
  void TrackTutorialStart() override {}
  void TrackTutorialStep(int) override {}
  void TrackTutorialComplete() override {}
  void TrackResourceEvent(std::string_view, ResourceID, std::string_view, int, int) override {}
  TrackGameSessionData& GameSession() override { return _session; }

 private:
  TrackGameSessionData _session;
};

}  // namespace Game
