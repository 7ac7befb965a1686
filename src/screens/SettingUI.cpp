/*
 * Runs the settings screen: Setup binds the three switches, OnUIRemoved unbinds them, and each
 * button first checks that the screen is not already closing.
 */
#include "src/screens/SettingUI.h"

#include "engine/scene/FieldVisitor.h"
#include "src/screens/ScreenSwitches.h"
#include "src/screens/ScreenTap.h"
#include "src/ui/widgets/UIToggleState.h"

namespace Game {

void SettingUI::Fields(engine::FieldVisitor& v) {
  v.Ref("btnSound", _btnSound);
  v.Ref("btnVibration", _btnVibration);
  v.Ref("btnMusic", _btnMusic);
}

void SettingUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedClose", this, &SettingUI::TouchedClose);
  registry.Add("TouchedHowtoPlay", this, &SettingUI::TouchedHowtoPlay);
  registry.Add("ClickedCheat", this, &SettingUI::ClickedCheat);
}

void SettingUI::Setup(std::function<void()> onTutorial) {
  _onTutorial = std::move(onTutorial);
  Screens::BindSoundSwitches(_btnSound, _btnMusic, _btnVibration);
}

void SettingUI::TouchedClose() {
  if (!Screens::TapIfOpen(*this)) return;
  CloseWith(Game::C::BtnType::None, {});
}

void SettingUI::TouchedHowtoPlay() {
  if (!Screens::TapIfOpen(*this)) return;
  CloseWith(Game::C::BtnType::Howtoplay, _onTutorial);
}

void SettingUI::ClickedCheat() {
  if (IsClosing()) return;
  // The count goes up before the comparison: with a threshold of 5, touches 1 to 5 return here and
  // the sixth goes on.
  if (++_countTap <= CheatTapThreshold) return;
  // A refused close means that another action came first, so the cheat action must not run.
  if (!Close()) return;
  if (auto run = OnCheat) run();
}

void SettingUI::OnUIRemoved() {
  Screens::UnbindSoundSwitches(_btnSound, _btnMusic, _btnVibration);
}

}  // namespace Game
