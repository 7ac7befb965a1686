/*
 * Offers one item for coins, with a rewarded ad as another way to get coins. Setup fills the texts
 * and the icon, keeps the three handlers and registers the screen with the profile, so that the
 * coin total follows later changes. Closing and buying both hide the screen before their handler
 * runs; the ad tap leaves it open. Registration ends when the screen is removed or destroyed,
 * whichever comes first.
 */
#include "src/screens/PurchaseItemUI.h"

#include <fmt/format.h>

#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenTap.h"

namespace Game {

void PurchaseItemUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textCoins", _textCoins);
  v.Ref("iconItem", _iconItem);
  v.Ref("textCount", _textCount);
  v.Ref("textPrice", _textPrice);
  v.Ref("btnWatchAd", _btnWatchAd);
}

void PurchaseItemUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("OnTouchedClose", this, &PurchaseItemUI::OnTouchedClose);
  registry.Add("TouchedBuy", this, &PurchaseItemUI::TouchedBuy);
}

void PurchaseItemUI::Setup(int totalCoin, ResourceID type, int count, int price, int coinAd,
                           int adRemaining, std::function<void()> onClose,
                           std::function<void(ResourceID)> onBuy, std::function<void()> onAd) {
  // The first total takes the same path as later profile changes, so both are written alike.
  OnCoinChanged(totalCoin);
  _type = type;
  // Without configurations, or with an empty sprite name, the icon keeps the picture it has.
  if (const ResourceConfigs* configs = GetWorld().System<ScreenContext>().GetConfigs()) {
    const std::string& sprite = configs->Get(type).Sprite;
    if (_iconItem && !sprite.empty())
      _iconItem->SetSprite(engine::SpriteCatalog::Find("Sprites/" + sprite));
  }
  if (_textCount) _textCount->SetText(fmt::format("x{}", count));
  if (_textPrice) _textPrice->SetText(fmt::format("<sprite=0/> {}", price));
  _onAd = std::move(onAd);
  if (_btnWatchAd)
    _btnWatchAd->Setup(coinAd, adRemaining, [this] {
      // The handler is read from _onAd at the tap, not captured here, so the button runs the one
      // kept by the latest Setup.
      if (!Screens::TapIfOpen(*this)) return;
      if (auto run = _onAd) run();
    });
  _onClose = std::move(onClose);
  _onBuy = std::move(onBuy);
  // Setup may run again on an open screen; the flag keeps it from registering twice. With no
  // profile it stays false, so a later Setup tries again.
  if (!_listening) {
    if (PlayerProfile* profile = GetWorld().System<ScreenContext>().Profile) {
      profile->RegisterProfileListener(this);
      _listening = true;
    }
  }
}

void PurchaseItemUI::OnTouchedClose() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
  if (auto run = _onClose) run();
}

void PurchaseItemUI::TouchedBuy() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
  // _type is the item of the latest Setup; the handler is copied so that it survives being
  // replaced while it runs.
  if (auto run = _onBuy) run(_type);
}

void PurchaseItemUI::OnCoinChanged(int newCoin) {
  if (_textCoins) _textCoins->SetText(fmt::format("{}", newCoin));
}

void PurchaseItemUI::OnBoosterChanged(ResourceID, int) {}

void PurchaseItemUI::OnUIRemoved() {
  StopListening();
}

void PurchaseItemUI::OnDestroy() {
  StopListening();
}

void PurchaseItemUI::StopListening() {
  if (!_listening) return;
  // Cleared first, so the second call, from OnDestroy after OnUIRemoved, does nothing.
  _listening = false;
  // At teardown the context or its profile may already be gone, so both are checked before use.
  if (auto* context = GetWorld().FindSystem<ScreenContext>())
    if (context->Profile) context->Profile->RemoveProfileListener(this);
}

}  // namespace Game
