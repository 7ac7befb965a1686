#pragma once

#include <functional>

#include "src/core/C.h"
#include "src/ui/UIController.h"

namespace Velmoth::UI {
class UIToggleState;
}

namespace Game {

// The pause menu ("PauseUI"): resume, restart, home and how-to-play buttons, and the
// sound, music and vibration switches of the sound manager. Setup keeps the four actions;
// a button closes the screen (its controls stop at once) and its action runs once the
// screen is released at the end of the hide animation: only the first button touched
// counts, and the back key counts as resume. How to play shows "TutorialUI" itself before
// its action runs. Made when shown, destroyed when released; main thread only.
class PauseUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(PauseUI)
 public:
  static constexpr const char* Name = "PauseUI";

  // "btnSound", "btnVibration", "btnMusic" (UIToggleState).
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  // Keeps the actions (each may be empty) and shows the saved switches, subscribing to
  // their changes only afterwards.
  void Setup(std::function<void()> onResume, std::function<void()> onRestart,
             std::function<void()> onHome, std::function<void()> onTutorial);

  void TouchedResume();
  void TouchedRestart();
  void TouchedHome();
  void TouchedHowtoplay();

 protected:
  // The back key on the pause menu resumes play, as the resume button does.
  void OnBack() override;
  void OnUIRemoved() override;

 private:
  void CloseBy(Game::C::BtnType button);

  Velmoth::UI::UIToggleState* _btnSound = nullptr;
  Velmoth::UI::UIToggleState* _btnVibration = nullptr;
  Velmoth::UI::UIToggleState* _btnMusic = nullptr;
  std::function<void()> _onHome;
  std::function<void()> _onTutorial;
  std::function<void()> _onResume;
  std::function<void()> _onRestart;
};

}  // namespace Game
