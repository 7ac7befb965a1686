#pragma once

#include <functional>

#include "src/core/ResourceID.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/ui/UIController.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

namespace Game {

class BtnWatchAdUI;

// The booster purchase screen ("PurchaseItemUI"), opened when a booster runs out: the
// player's coins, the booster's icon (from its record), how many one purchase gives
// ("x3"), the price ("<sprite=0/> 100") and the watch-ad button. Close and Buy close the
// screen (its controls stop at once) and run onClose or onBuy(type) right away; whether the
// player can pay is the caller's call. The watch-ad button runs onAd and leaves the screen
// open. While set up it listens to the profile (ScreenContext) for coin changes. Made when
// shown, destroyed when released; main thread only.
class PurchaseItemUI : public Velmoth::Common::UI::UIController, public IProfileListener {
  VELMOTH_COMPONENT(PurchaseItemUI)
 public:
  static constexpr const char* Name = "PurchaseItemUI";

  // "textCoins", "iconItem", "textCount", "textPrice", "btnWatchAd".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;
  void OnDestroy() override;

  void Setup(int totalCoin, ResourceID type, int count, int price, int coinAd, int adRemaining,
             std::function<void()> onClose, std::function<void(ResourceID)> onBuy,
             std::function<void()> onAd);
  void OnTouchedClose();
  void TouchedBuy();

  void OnCoinChanged(int newCoin) override;
  void OnBoosterChanged(ResourceID type, int newCount) override;

  BtnWatchAdUI* WatchAdButton() const { return _btnWatchAd; }
  ResourceID Type() const { return _type; }

 protected:
  void OnUIRemoved() override;

 private:
  void StopListening();

  engine::Text* _textCoins = nullptr;
  engine::UiImage* _iconItem = nullptr;
  engine::Text* _textCount = nullptr;
  engine::Text* _textPrice = nullptr;
  BtnWatchAdUI* _btnWatchAd = nullptr;
  std::function<void()> _onClose;
  std::function<void(ResourceID)> _onBuy;
  std::function<void()> _onAd;
  ResourceID _type = ResourceID::Hint;
  bool _listening = false;
};

}  // namespace Game
