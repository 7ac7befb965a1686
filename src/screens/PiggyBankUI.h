#pragma once

#include <functional>
#include <vector>

#include "src/core/IAPData.h"
#include "src/ui/UIController.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Game {

class UICoinBar;

// The piggy-bank screen ("PiggyBankUI"): the bank's coins on the tier bar (UICoinBar) and
// the break button, which takes touches exactly when the bank has reached a tier. Break
// runs onBreak with that tier and leaves the screen open (the purchase happens over it;
// after a break the game flow resets the bank with ResetBank); close hides the screen and
// runs onClose at once; the screen is released when the hide ends. Main thread only.
class PiggyBankUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(PiggyBankUI)
 public:
  static constexpr const char* Name = "PiggyBankUI";

  // "coinBar", "btnBreak", "textCoin" (the bank's amount, optional).
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  void Setup(int coinInBank, const std::vector<IAPData>& bankData,
             std::function<void(const IAPData&)> onBreak, std::function<void()> onClose);
  // The bar again for the bank after a break.
  void ResetBank(int coinInBank, const std::vector<IAPData>& bankData);
  // The store's prices have come.
  void RefreshPrice(const std::vector<IAPData>& bankData);
  void TouchedBreak();
  void TouchedClose();

  UICoinBar* CoinBar() const { return _coinBar; }
  engine::Button* BreakButton() const { return _btnBreak; }

 private:
  void ShowBank(int coinInBank, const std::vector<IAPData>& bankData);

  UICoinBar* _coinBar = nullptr;
  engine::Button* _btnBreak = nullptr;
  engine::Text* _textCoin = nullptr;
  std::function<void(const IAPData&)> _onBreak;
  std::function<void()> _onClose;
};

}  // namespace Game
