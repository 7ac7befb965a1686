/*
 * Shows the coins held in the bank on a text and a tier bar, and passes break and close taps to
 * the caller's handlers. Setup and ResetBank share ShowBank, which redraws the screen from one
 * amount and one tier list; only Setup replaces the handlers. The bar decides which tier is
 * reached, and both the button's state and the break tap ask it.
 */
#include "src/screens/PiggyBankUI.h"

#include <fmt/format.h>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/scene/FieldVisitor.h"
#include "src/screens/ScreenTap.h"
#include "src/screens/UICoinBar.h"

namespace Game {

void PiggyBankUI::Fields(engine::FieldVisitor& v) {
  v.Ref("coinBar", _coinBar);
  v.Ref("btnBreak", _btnBreak);
  v.Ref("textCoin", _textCoin);
}

void PiggyBankUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedBreak", this, &PiggyBankUI::TouchedBreak);
  registry.Add("TouchedClose", this, &PiggyBankUI::TouchedClose);
}

void PiggyBankUI::Setup(int coinInBank, const std::vector<IAPData>& bankData,
                        std::function<void(const IAPData&)> onBreak,
                        std::function<void()> onClose) {
  _onBreak = std::move(onBreak);
  _onClose = std::move(onClose);
  ShowBank(coinInBank, bankData);
}

void PiggyBankUI::ResetBank(int coinInBank, const std::vector<IAPData>& bankData) {
  ShowBank(coinInBank, bankData);
}

void PiggyBankUI::ShowBank(int coinInBank, const std::vector<IAPData>& bankData) {
  if (_textCoin) _textCoin->SetText(fmt::format("<sprite=0> {}", coinInBank));
  if (_coinBar) _coinBar->Setup(coinInBank, bankData);
  // Read after the bar's Setup, so that the target belongs to this bank; without a bar the button
  // takes no touches.
  if (_btnBreak) _btnBreak->Interactable = _coinBar && _coinBar->TargetBankData().has_value();
}

void PiggyBankUI::RefreshPrice(const std::vector<IAPData>& bankData) {
  if (_coinBar) _coinBar->RefreshPrice(bankData);
}

void PiggyBankUI::TouchedBreak() {
  if (!Screens::TapIfOpen(*this)) return;
  if (!_coinBar || !_coinBar->TargetBankData()) return;
  // A copy: the action may reset the bar, which replaces the target.
  const IAPData tier = *_coinBar->TargetBankData();
  // Runs a copy of the handler, which stays valid even if the action replaces _onBreak through
  // another Setup.
  if (auto run = _onBreak) run(tier);
}

void PiggyBankUI::TouchedClose() {
  if (!Screens::TapIfOpen(*this)) return;
  Close();
  if (auto run = _onClose) run();
}

}  // namespace Game
