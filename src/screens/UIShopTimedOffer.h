#pragma once

#include "src/screens/UIShopBundle.h"

namespace Game {

// A timed offer of the shop ("ShopUI"): a panel under a title image, one reward row for
// every resource (coins included), the price, and the time left until the offer's
// ExpireDate ("MM/dd/yyyy HH:mm:ss", local time), shown as "{hours}:{mm}:{ss}" with every
// hour left (not cut at a day), whole seconds. The text shows ExpireDate itself until the
// first frame counts; when no time is left the row removes itself from the screen. An
// ExpireDate that does not read as that form is logged and the row stays, without a
// countdown.
class UIShopTimedOffer : public UIShopBundle {
  VELMOTH_COMPONENT(UIShopTimedOffer)
 public:
  // UIShopBundle's fields and "imgTitle", "textTime".
  void Fields(engine::FieldVisitor& v) override;
  void Setup(const IAPData& data) override;

  engine::Text* TimeText() const { return _textTime; }

 private:
  engine::Routine OfferCountdown(engine::TimePoint expire);

  engine::UiImage* _imgTitle = nullptr;
  engine::Text* _textTime = nullptr;
};

}  // namespace Game
