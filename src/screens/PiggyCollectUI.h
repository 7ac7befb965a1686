#pragma once

#include <functional>

#include "engine/routine/Routine.h"
#include "src/ui/UIController.h"

namespace engine {
class SceneObject;
class Text;
class UiImage;
}  // namespace engine

namespace Game {

// The piggy-bank collect screen ("PiggyCollectUI"), shown after a level that pays no coins:
// the bank's amount counts up from what it held to what it holds now over 1 s (the fill
// image follows, full from C::RewardConfigs::MaximumCoinInBank on), while three coins drop
// into the bank one after the other. Two seconds after the last coin has landed the screen
// closes; when the hide ends it runs its callback once and is then released. It has no button.
// Fields "imgFill", "textCoin", "sampleCoin". Main thread only.
class PiggyCollectUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(PiggyCollectUI)
 public:
  static constexpr const char* Name = "PiggyCollectUI";
  static constexpr int CoinCount = 3;
  static constexpr float CountSeconds = 1.0f;
  // Where a coin starts (local, above the bank), its flight and the gap between two coins.
  static constexpr float CoinDropHeight = 800.0f;
  static constexpr float CoinFlightSeconds = 0.4f;
  static constexpr float CoinGapSeconds = 0.2f;
  // From the last coin's landing to the close.
  static constexpr float CloseDelay = 2.0f;

  void Fields(engine::FieldVisitor& v) override;

  // `coinInBank` before the collection and `coinCollect` added by it; `cb` runs once the
  // screen has hidden.
  void Setup(int coinInBank, int coinCollect, std::function<void()> cb);
  // Runs the callback, then releases the screen at the end of the frame.
  void OnClosed() override;

  int CoinInBank() const { return _coinInBank; }
  int CoinsLanded() const { return _landed; }

 private:
  void ShowBank(int value);
  void DropCoins();
  engine::Routine CountRoutine(int from, int to);
  engine::Routine CloseRoutine();

  engine::UiImage* _imgFill = nullptr;
  engine::Text* _textCoin = nullptr;
  engine::SceneObject* _sampleCoin = nullptr;
  std::function<void()> _onComplete;
  int _coinInBank = 0;
  int _landed = 0;
};

}  // namespace Game
