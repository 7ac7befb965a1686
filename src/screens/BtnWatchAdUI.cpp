/*
 * Shows an ad reward with the number of ads left and forwards touches to a stored action. Setup
 * and later count changes both go through UpdateAdsRemaining, which keeps the count, its text and
 * the button in step.
 */
#include "src/screens/BtnWatchAdUI.h"

#include <fmt/format.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"

namespace Game {

void BtnWatchAdUI::Fields(engine::FieldVisitor& v) {
  v.Ref("textCoinAds", _textCoinAds);
  v.Ref("textAdRemaining", _textAdRemaining);
  v.Ref("button", _button);
}

void BtnWatchAdUI::Handlers(engine::HandlerRegistry& registry) {
  registry.Add("TouchedWatchAd", this, &BtnWatchAdUI::TouchedWatchAd);
}

void BtnWatchAdUI::Setup(int coinAd, int adRemaining, std::function<void()> onWatchAd) {
  if (_textCoinAds) _textCoinAds->SetText(fmt::format("<sprite=0/> +{}", coinAd));
  _onWatchAd = std::move(onWatchAd);
  UpdateAdsRemaining(adRemaining);
}

void BtnWatchAdUI::UpdateAdsRemaining(int count) {
  _adRemaining = count;
  if (_textAdRemaining) _textAdRemaining->SetText(fmt::format("{}", count));
  if (_button) _button->Interactable = count > 0;
}

void BtnWatchAdUI::TouchedWatchAd() {
  // The count is tested here too, so the rule holds even when no button is referenced.
  if (!IsAvailable()) return;
  if (_onWatchAd) _onWatchAd();
}

}  // namespace Game
