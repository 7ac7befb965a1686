#include "app/ReportServices.h"

namespace Game {

void ReportServices::ShowRewardedAd(std::string_view, std::function<void(bool)> onClosed) {
  // Callers ask IsRewardedAdLoaded first; one that does not hears that nothing was earned.
  if (onClosed) onClosed(false);
}

void ReportServices::ShowNotEnoughBooster(ResourceID, std::function<void()> onComplete) {
  if (onComplete) onComplete();
}

void ReportServices::TrackGameStart(int level, std::string_view) {
  _session = {};
  _session.Level = level;
}

}  // namespace Game
