#pragma once

#include <functional>
#include <vector>

#include "src/core/ResourceID.h"
#include "src/core/TypeLose.h"
#include "src/flow/rules/IProfileListener.h"
#include "src/ui/UIController.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace Game {

class BtnWatchAdUI;

// The game-over screen ("GameOverUI"). It first tells why the level was lost (the template's
// panel 0 for a full holder, panel 2 for the time up), and after the first touch of its
// close button offers the revive (panel 1): for coins (continue) or for a rewarded
// advertisement (the watch-ad button). The caller decides prices, affordability and
// closing; the screen reports the choice:
// - close: the first touch only moves to the offer; every later one, once the offer is
//   shown, closes the screen and runs onClose (touches before that run nothing);
// - continue: closes the screen and runs onContinue(loss type), whether or not the player
//   has the coins;
// - watch ad: runs onAd and leaves the screen open (disabled when no ad is left).
// Closing stops the controls at once, so a double tap runs one action. While shown it
// listens to the profile (ScreenContext) for coin changes. Main thread only.
class GameOverUI : public Velmoth::Common::UI::UIController, public IProfileListener {
  VELMOTH_COMPONENT(GameOverUI)
 public:
  static constexpr const char* Name = "GameOverUI";
  // Seconds between two looks at the current step.
  static constexpr float StepInterval = 1.0f;

  // "textCoins", "textCoinContinue", "popupSteps" (three panels), "btnWatchAd".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;
  void OnDestroy() override;

  void Setup(TypeLose type, int totalCoin, int coinContinue, int coinAd, int adRemaining,
             std::function<void()> onClose, std::function<void(TypeLose)> onContinue,
             std::function<void()> onAd);
  void TouchedClose();
  void TouchedContinue();

  void OnCoinChanged(int newCoin) override;
  void OnBoosterChanged(ResourceID type, int newCount) override;

  BtnWatchAdUI* WatchAdButton() const { return _btnWatchAd; }
  // The panel index of the step shown now or next (0 the reason, 1 the offer).
  int CurrentStep() const { return _currentStep; }

 protected:
  void OnUIRemoved() override;

 private:
  engine::Routine StepRoutine();
  void StopListening();

  engine::Text* _textCoins = nullptr;
  engine::Text* _textCoinContinue = nullptr;
  std::vector<engine::SceneObject*> _popupSteps;
  BtnWatchAdUI* _btnWatchAd = nullptr;
  std::function<void()> _onClose;
  std::function<void(TypeLose)> _onContinue;
  std::function<void()> _onWatchVideo;
  int _stepClose = 0;
  int _currentStep = 0;
  // The panel shown now; -1 before the first.
  int _shownPanel = -1;
  TypeLose _typeLose = TypeLose::FullHolder;
  // Panel indices in the order they are shown.
  std::vector<int> _steps;
  bool _listening = false;
};

}  // namespace Game
