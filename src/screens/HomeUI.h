#pragma once

#include <functional>

#include "engine/tween/Sequence.h"
#include "src/core/ResourceID.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/ui/UIController.h"

namespace engine {
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine

namespace Game {

class BitmapNumber;

// The home screen ("HomeUI"): coins, stars, the current level as a bitmap number, the play
// button (which pulses now and then), the shop, piggy bank and settings buttons, and the
// border drawn above a banner. While set up it listens to the profile (ScreenContext) for
// coin changes.
//
// Play closes the screen and runs onPlay when the hide ends; the screen does not release
// itself (the game flow does, leaving the home state). Shop, piggy bank and settings run
// their action at once and the home screen stays; each reports once: the home buttons
// then hold until the screen that action opened has come up over home and gone again (or,
// when none comes, for OpenHoldSeconds), so a second tap while the shop is still coming up
// opens no second shop. Main thread only.
class HomeUI : public Velmoth::Common::UI::UIController, public IProfileListener {
  VELMOTH_COMPONENT(HomeUI)
 public:
  static constexpr const char* Name = "HomeUI";
  // Seconds before the play button first pulses, and the pause between pulses.
  static constexpr float PlayPulseDelay = 3.0f;
  static constexpr float PlayPulsePause = 5.0f;
  // How long the home buttons hold after an action that opened no screen over home.
  static constexpr float OpenHoldSeconds = 1.0f;

  // "textCoins", "textStar", "tfPlay", "textLevel" (BitmapNumber), "rectAdBorder".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;
  void OnDestroy() override;

  void Setup(int totalCoin, int totalStar, int currentLevel, std::function<void()> onPlay,
             std::function<void()> onShop, std::function<void()> onPiggyBank,
             std::function<void()> onSetting);
  // Shows the ad border: at 0 without a banner, else 15 units above the banner's height.
  void SetAdBorderPosition(float offsetY);

  void OnCoinChanged(int newCoin) override;
  void OnStarChanged(int newStar);
  void OnBoosterChanged(ResourceID type, int newCount) override;

  void TouchedPlay();
  void TouchedShop();
  void TouchedPiggy();
  void TouchedSetting();

  // Runs onPlay when Play closed the screen; the screen stays for the game flow to release.
  void OnClosed() override;

  // Whether the side buttons hold after an action (see the class comment).
  bool IsHolding() const { return _hold != Hold::None; }

 protected:
  void OnUIDeactive() override;
  void OnUIRefresh() override;
  void OnUIRemoved() override;

 private:
  enum class Hold { None, Opening, Covered };

  engine::Routine PlayButtonRoutine();
  void Report(const std::function<void()>& action);
  void StopListening();

  engine::Text* _textCoins = nullptr;
  engine::Text* _textStar = nullptr;
  engine::SceneObject* _tfPlay = nullptr;
  BitmapNumber* _textLevel = nullptr;
  engine::RectTransform* _rectAdBorder = nullptr;
  engine::Sequence _seqAnimation;
  std::function<void()> _onPlay;
  std::function<void()> _onShop;
  std::function<void()> _onPiggyBank;
  std::function<void()> _onSetting;
  Game::C::BtnType _btnType = Game::C::BtnType::None;
  bool _closedHandled = false;
  bool _listening = false;
  Hold _hold = Hold::None;
  float _holdSeconds = 0;
};

}  // namespace Game
