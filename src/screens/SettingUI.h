#pragma once

#include <functional>

#include "src/ui/UIController.h"

namespace Velmoth::UI {
class UIToggleState;
}

namespace Game {

// The settings screen ("SettingUI"): the sound, music and vibration switches of the sound
// manager, a how-to-play button, a close button and a hidden spot that opens the cheat
// screen. Close runs nothing; how to play closes and runs onTutorial once the screen is
// released (the caller shows the guide). The hidden spot ("ClickedCheat", no tap sound)
// counts touches: past CheatTapThreshold every further touch closes the screen and runs
// OnCheat at once, which the game flow sets only when cheats are enabled. Whatever closes
// the screen first is its one action: a second tap during the hide runs nothing. Made when
// shown, destroyed when released; main thread only.
class SettingUI : public Velmoth::Common::UI::UIController {
  VELMOTH_COMPONENT(SettingUI)
 public:
  static constexpr const char* Name = "SettingUI";
  // Touches of the hidden spot that only count; the next one opens the cheat screen.
  static constexpr int CheatTapThreshold = 5;

  // "btnSound", "btnVibration", "btnMusic" (UIToggleState).
  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  void Setup(std::function<void()> onTutorial);

  void TouchedClose();
  void TouchedHowtoPlay();
  void ClickedCheat();

  // Set by the game flow when cheats are enabled; empty otherwise.
  std::function<void()> OnCheat;

 protected:
  void OnUIRemoved() override;

 private:
  Velmoth::UI::UIToggleState* _btnSound = nullptr;
  Velmoth::UI::UIToggleState* _btnVibration = nullptr;
  Velmoth::UI::UIToggleState* _btnMusic = nullptr;
  std::function<void()> _onTutorial;
  int _countTap = 0;
};

}  // namespace Game
