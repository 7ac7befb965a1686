#pragma once

#include <functional>
#include <vector>

#include "engine/routine/Routine.h"
#include "src/ui/UIController.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace Game {

class BtnWatchAdUI;
class UIBarRandom;

// The level-complete screen ("LevelCompleteUI"): the stars won, the moving multiplier bar
// and the watch-ad button ("+1", "2") that offers the multiplied reward. The screen reports
// one action, whichever comes first, and runs it once:
// - Next or Home: the screen is released at once (no hide animation) and onContinue or
//   onHome runs;
// - watch ad: stops the bar, reads its multiplier and, 0.4 s later, runs onAd(multiplier);
//   the button then takes no more touches (Next and Home still answer, as the ad may fail);
// - IncreaseStars (the game flow, once the ad paid out): counts the star text up over 1 s;
//   at its end the screen is released and onContinue runs.
// Releasing the screen ends a count-up without completing it, so Next or Home during the
// count-up runs only their own action, and a count-up started after an action runs none.
// Main thread only.
class LevelCompleteUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(LevelCompleteUI)
 public:
  static constexpr const char* Name = "LevelCompleteUI";
  // Seconds from the watch-ad touch to onAd; of the star count-up.
  static constexpr float AdDelay = 0.4f;
  static constexpr float CountUpSeconds = 1.0f;

  // "imgStars", "textNumbStar", "btnWatchAd", "barRandomUI".
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;
  void OnDestroy() override;

  void Setup(int star, std::function<void()> onContinue, std::function<void()> onHome,
             std::function<void(int)> onAd);
  void IncreaseStars(int stars);
  void TouchedNext();
  void TouchedHome();

  BtnWatchAdUI* WatchAdButton() const { return _btnWatchAd; }
  UIBarRandom* Bar() const { return _barRandomUI; }
  // Whether the screen has reported its action (or is counting up to it).
  bool HasActed() const { return _acted; }
  bool IsCounting() const { return _counting; }

 protected:
  void OnUIRemoved() override;

 private:
  void TouchedWatchAd();
  engine::Routine AdRoutine(int multi);
  engine::Routine CountUpRoutine(int from, int to);
  void ShowStars(int stars);
  // Ends the screen with `action`: released at once, then the action runs.
  void Finish(std::function<void()> action);

  std::vector<engine::SceneObject*> _imgStars;
  engine::Text* _textNumbStar = nullptr;
  BtnWatchAdUI* _btnWatchAd = nullptr;
  UIBarRandom* _barRandomUI = nullptr;
  std::function<void()> _onContinue;
  std::function<void()> _onHome;
  std::function<void(int)> _onAd;
  int _star = 0;
  bool _acted = false;
  bool _adTaken = false;
  bool _counting = false;
};

}  // namespace Game
