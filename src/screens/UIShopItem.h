#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/core/Clock.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "src/core/IAPData.h"

namespace engine {
class Button;
class SceneObject;
class Text;
class UiImage;
struct Sprite;
}  // namespace engine

namespace Game {

class BtnWatchAdUI;

// One normal entry of the shop ("ShopUI"): its icon, "x1000" for its coins (the entry's name
// when it grants none), its price and the buy button, or for a rewarded-ad entry the
// watch-ad button (BtnWatchAdUI) instead. Buying calls OnPurchase with the entry.
//
// A free entry is bought at most once per timer period: its buy button waits until the
// profile's TimeReceiveFreeReward (ScreenContext), counting down "23:59:59" on the price
// text, seconds left = stored time − UTC now − the web-time offset (ScreenContext); then
// the price reads "FREE" and the button takes touches again. A touch starts the countdown
// afresh from the time the purchase has just stored.
//
// Made by ShopUI as a copy of its row template, which it sets up at once; dies with the
// screen. Main thread only.
class UIShopItem : public engine::Component, public engine::IHandlerTarget {
  VELMOTH_COMPONENT(UIShopItem)
 public:
  static constexpr const char* FreeText = "FREE";

  // "textCoin", "imgIcon", "textPrice", "btnBuy", "btnAd".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  virtual void Setup(const IAPData& data);
  void TouchedBuy();

  // The screen's purchase action; run with this row's entry.
  std::function<void(const IAPData&)> OnPurchase;
  // Whether the screen still takes touches (false once it is closing); none: always.
  std::function<bool()> IsScreenOpen;
  // Remaining rewarded ads shown on the watch-ad button (set before Setup).
  int AdRemaining = 0;

  const IAPData& ItemData() const { return _itemData; }
  engine::Button* BuyButton() const { return _btnBuy; }
  engine::Text* PriceText() const { return _textPrice; }

 protected:
  // Whether a touch may act: the screen is open; plays the tap sound when so.
  bool Tap() const;
  // The picture of a resource's record (coin, booster), or null.
  std::shared_ptr<engine::Sprite> ResourceIcon(ResourceID id) const;
  // A copy of `sample` beside it, active at scale 1, with `id`'s icon and "x{value}".
  engine::SceneObject* AddRewardRow(engine::SceneObject& sample, ResourceID id, int value);
  void SetIcon(const std::shared_ptr<engine::Sprite>& sprite);

  engine::Text* _textCoin = nullptr;
  engine::UiImage* _imgIcon = nullptr;
  engine::Text* _textPrice = nullptr;
  engine::Button* _btnBuy = nullptr;
  engine::SceneObject* _btnAd = nullptr;
  IAPData _itemData;
  engine::TimePoint _timeExpire{};

 private:
  void StartFreeCountdown();
  engine::Routine FreeCountdown();
};

}  // namespace Game
