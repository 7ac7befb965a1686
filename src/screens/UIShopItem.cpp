/*
 * Shows one shop entry and passes touches on it to the screen's OnPurchase. Setup stores the
 * entry, fills the texts and icon, and chooses between the buy and the watch-ad button; both lead
 * through Tap, which refuses touches once the screen is closing. For a free entry, Setup and each
 * completed purchase restart a per-frame countdown that holds the buy button disabled until the
 * stored time is reached. OnPurchase, IsScreenOpen and AdRemaining come from the owner, and
 * AdRemaining is read during Setup.
 */
#include "src/screens/UIShopItem.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "engine/canvas/Button.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/screens/BtnWatchAdUI.h"
#include "src/screens/ScreenContext.h"
#include "src/ui/widgets/UITapSound.h"

namespace Game {

void UIShopItem::Fields(engine::FieldVisitor& v) {
  v.Ref("textCoin", _textCoin);
  v.Ref("imgIcon", _imgIcon);
  v.Ref("textPrice", _textPrice);
  v.Ref("btnBuy", _btnBuy);
  v.Ref("btnAd", _btnAd);
}

void UIShopItem::Handlers(engine::HandlerRegistry& registry) {
  registry.Add("TouchedBuy", this, &UIShopItem::TouchedBuy);
}

bool UIShopItem::Tap() const {
  // An unset IsScreenOpen counts as open. A refused touch makes no sound.
  if (IsScreenOpen && !IsScreenOpen()) return false;
  UITapSound::Play();
  return true;
}

std::shared_ptr<engine::Sprite> UIShopItem::ResourceIcon(ResourceID id) const {
  if (id == ResourceID::None) return nullptr;
  const ResourceConfigs* configs = GetWorld().System<ScreenContext>().GetConfigs();
  if (!configs) return nullptr;
  const std::string& sprite = configs->Get(id).Sprite;
  return sprite.empty() ? nullptr : engine::SpriteCatalog::Find("Sprites/" + sprite);
}

void UIShopItem::SetIcon(const std::shared_ptr<engine::Sprite>& sprite) {
  // A null sprite leaves the current picture in place, so a resource without an image does not
  // blank the icon.
  if (_imgIcon && sprite) _imgIcon->SetSprite(sprite);
}

engine::SceneObject* UIShopItem::AddRewardRow(engine::SceneObject& sample, ResourceID id,
                                              int value) {
  // The copy goes under the sample's own parent, so it joins the same layout as the sample.
  engine::SceneObject* row =
      engine::Instantiator::Instantiate(sample, sample.GetTransform().Parent());
  row->SetActive(true);
  row->GetTransform().SetLocalScale({1, 1, 1});
  // Every image and every text in the copy gets the same content, so the sample should hold only
  // the icon and the amount.
  for (auto* image : row->GetComponentsInChildren<engine::UiImage>(true))
    if (auto sprite = ResourceIcon(id)) image->SetSprite(sprite);
  for (auto* text : row->GetComponentsInChildren<engine::Text>(true))
    text->SetText(fmt::format("x{}", value));
  return row;
}

void UIShopItem::Setup(const IAPData& data) {
  _itemData = data;
  if (_textPrice) _textPrice->SetText(data.Price);
  // This build has no image records for entries: the icon is the first resource's.
  if (!data.ResourceIDs.empty()) SetIcon(ResourceIcon(data.ResourceIDs.front()));
  // The name is only the fallback: the loop below overwrites it when the entry grants coins.
  if (_textCoin) _textCoin->SetText(data.Name);
  for (size_t i = 0; i < data.ResourceIDs.size() && i < data.Values.size(); ++i)
    if (data.ResourceIDs[i] == ResourceID::Coin && _textCoin)
      _textCoin->SetText(fmt::format("x{}", data.Values[i]));
  const bool ad = data.TypePurchase == PurchaseType::Ads;
  if (_btnAd) _btnAd->SetActive(ad);
  if (_btnBuy) _btnBuy->Object().SetActive(!ad);
  if (ad && _btnAd)
    if (auto* watch = _btnAd->GetComponent<BtnWatchAdUI>())
      watch->Setup(0, AdRemaining, [this] {
        if (!Tap()) return;
        if (auto run = OnPurchase) run(_itemData);
      });
  if (data.TypePurchase == PurchaseType::Free) StartFreeCountdown();
}

void UIShopItem::TouchedBuy() {
  if (!Tap()) return;
  // The purchase may end the screen (and this row) before it returns.
  const engine::ObjectId self = Object().Id();
  engine::World& world = GetWorld();
  // Calls a copy of the function, since destroying the row during the call would destroy
  // OnPurchase too.
  if (auto run = OnPurchase) run(_itemData);
  if (!world.IsAlive(self)) return;
  if (_itemData.TypePurchase == PurchaseType::Free) StartFreeCountdown();
}

void UIShopItem::StartFreeCountdown() {
  // If the stored time cannot be read, this default remains; it lies in the past, so the countdown
  // ends at once and the entry is available.
  _timeExpire = {};
  if (PlayerProfile* profile = GetWorld().System<ScreenContext>().Profile) {
    auto stored = profile->TimeReceiveFreeReward();
    if (stored)
      _timeExpire = *stored;
    else
      engine::Log::Error("UIShopItem: {}; the free entry is available", stored.ErrorMessage());
  }
  // FreeCountdown is what enables the button again, when it reaches its end.
  if (_btnBuy) _btnBuy->Interactable = false;
  // Ends an earlier countdown first, or two of them would write the price text and the older could
  // enable the button too soon.
  StopAllRoutines();
  StartRoutine(FreeCountdown());
}

engine::Routine UIShopItem::FreeCountdown() {
  const ScreenContext& context = GetWorld().System<ScreenContext>();
  for (;;) {
    // Read again on every frame, so a change of the web-time offset shows at once.
    const double offset = context.WebTimeOffsetSeconds ? context.WebTimeOffsetSeconds() : 0.0;
    const double left =
        std::chrono::duration<double>(_timeExpire - engine::Clock::UtcNow()).count() - offset;
    // Written as a negation so that a result that is not a number also ends the loop.
    if (!(left > 0)) break;
    // Fractions are dropped: 3725.8 seconds left reads "01:02:05", and the last second reads
    // "00:00:00".
    const auto whole = static_cast<int64_t>(std::trunc(left));
    if (_textPrice)
      _textPrice->SetText(
          fmt::format("{:02}:{:02}:{:02}", whole / 3600 % 24, whole / 60 % 60, whole % 60));
    co_await engine::NextFrame();
  }
  if (_textPrice) _textPrice->SetText(FreeText);
  if (_btnBuy) _btnBuy->Interactable = true;
}

}  // namespace Game
