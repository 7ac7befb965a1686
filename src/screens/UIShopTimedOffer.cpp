/*
 * Shows an offer that runs out: Setup fills the panel and reward rows, then starts a per-frame
 * countdown to the entry's ExpireDate. It repeats the bundle's steps instead of calling them,
 * because here coins get a reward row like any other resource. When the countdown ends, the row
 * destroys its own object, so holders of a pointer to it must allow for that.
 */
#include "src/screens/UIShopTimedOffer.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/util/DateText.h"

namespace Game {

void UIShopTimedOffer::Fields(engine::FieldVisitor& v) {
  UIShopBundle::Fields(v);
  v.Ref("imgTitle", _imgTitle);
  v.Ref("textTime", _textTime);
}

void UIShopTimedOffer::Setup(const IAPData& data) {
  _itemData = data;
  if (_textTitle) _textTitle->SetText(data.Name);
  if (_textPrice) _textPrice->SetText(data.Price);
  if (!data.ResourceIDs.empty()) SetIcon(ResourceIcon(data.ResourceIDs.front()));
  if (_imgTag) _imgTag->Object().SetActive(false);
  if (_btnAd) _btnAd->SetActive(false);
  if (_btnBuy) _btnBuy->Object().SetActive(true);
  if (_textTime) _textTime->SetText(data.ExpireDate);
  ClearRewardRows();
  for (size_t i = 0; i < data.ResourceIDs.size() && i < data.Values.size(); ++i)
    if (_sampleReward)
      _rewardRows.push_back(AddRewardRow(*_sampleReward, data.ResourceIDs[i], data.Values[i]));
  // Done before the date is parsed: even if the new date is unreadable, a countdown from an
  // earlier Setup must not go on and remove the row.
  StopAllRoutines();
  // The form is the saved dates' one; the moment it names is read as local time.
  auto expire = DateText::Parse(data.ExpireDate);
  if (!expire) {
    engine::Log::Error("UIShopTimedOffer: offer '{}': {}; shown without a countdown", data.BundleID,
                       expire.ErrorMessage());
    return;
  }
  StartRoutine(OfferCountdown(*expire));
}

// Takes the end time by value, so the routine does not depend on Setup's locals, which are gone by
// the next frame.
engine::Routine UIShopTimedOffer::OfferCountdown(engine::TimePoint expire) {
  for (;;) {
    // Both sides are local time, as the parsed date is; the free entry's countdown uses UTC
    // instead.
    const double left = std::chrono::duration<double>(expire - engine::Clock::LocalNow()).count();
    if (!(left > 0)) break;
    const auto whole = static_cast<int64_t>(std::trunc(left));
    // Hours are not wrapped: 90061 seconds left reads "25:01:01".
    if (_textTime)
      _textTime->SetText(
          fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60));
    co_await engine::NextFrame();
  }
  // Destroys the object this routine runs on, so nothing may follow it.
  GetWorld().Destroy(&Object());
}

}  // namespace Game
