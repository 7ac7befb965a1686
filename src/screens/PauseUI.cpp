#include "src/screens/PauseUI.h"

#include "engine/scene/FieldVisitor.h"
#include "src/audio/SoundManager.h"
#include "src/screens/ScreenTap.h"
#include "src/screens/TutorialUI.h"
#include "src/ui/UIManager.h"
#include "src/ui/widgets/UIToggleState.h"

namespace Game {

void PauseUI::Fields(engine::FieldVisitor& v) {
  v.Ref("btnSound", _btnSound);
  v.Ref("btnVibration", _btnVibration);
  v.Ref("btnMusic", _btnMusic);
}

void PauseUI::Handlers(engine::HandlerRegistry& registry) {
  UIController::Handlers(registry);
  registry.Add("TouchedResume", this, &PauseUI::TouchedResume);
  registry.Add("TouchedRestart", this, &PauseUI::TouchedRestart);
  registry.Add("TouchedHome", this, &PauseUI::TouchedHome);
  registry.Add("TouchedHowtoplay", this, &PauseUI::TouchedHowtoplay);
}

void PauseUI::Setup(std::function<void()> onResume, std::function<void()> onRestart,
                    std::function<void()> onHome, std::function<void()> onTutorial) {
  _onResume = std::move(onResume);
  _onRestart = std::move(onRestart);
  _onHome = std::move(onHome);
  _onTutorial = std::move(onTutorial);
  SoundManager* sound = SoundManager::Instance();
  // A switch flips the manager's setting; the value it reports is not used, so the two
  // cannot disagree for long.
  struct Switch {
    Velmoth::UI::UIToggleState* toggle;
    bool (SoundManager::*get)() const;
    void (SoundManager::*flip)();
  };
  const Switch switches[] = {
      {_btnSound, &SoundManager::IsSfxOn, &SoundManager::ToggleSfx},
      {_btnMusic, &SoundManager::IsBgmOn, &SoundManager::ToggleBGM},
      {_btnVibration, &SoundManager::IsVibrateOn, &SoundManager::ToggleVibrate},
  };
  for (const Switch& s : switches) {
    if (!s.toggle) continue;
    s.toggle->SetInitValue(sound ? (sound->*s.get)() : true);
    s.toggle->AddOnChange([flip = s.flip](bool) {
      if (SoundManager* manager = SoundManager::Instance()) (manager->*flip)();
    });
  }
}

void PauseUI::TouchedResume() {
  CloseBy(Game::C::BtnType::Resume);
}

void PauseUI::TouchedRestart() {
  CloseBy(Game::C::BtnType::Restart);
}

void PauseUI::TouchedHome() {
  CloseBy(Game::C::BtnType::Home);
}

void PauseUI::TouchedHowtoplay() {
  CloseBy(Game::C::BtnType::Howtoplay);
}

void PauseUI::CloseBy(Game::C::BtnType button) {
  if (!Screens::TapIfOpen(*this)) return;
  std::function<void()> action;
  switch (button) {
    case Game::C::BtnType::Resume:
      action = _onResume;
      break;
    case Game::C::BtnType::Restart:
      action = _onRestart;
      break;
    case Game::C::BtnType::Home:
      action = _onHome;
      break;
    case Game::C::BtnType::Howtoplay:
      action = [onTutorial = _onTutorial] {
        if (auto* manager = Velmoth::Common::UI::UIManager::Instance())
          manager->ShowUIOnTop<TutorialUI>(TutorialUI::Name);
        if (onTutorial) onTutorial();
      };
      break;
    default:
      break;
  }
  CloseWith(button, std::move(action));
}

void PauseUI::OnBack() {
  TouchedResume();
}

void PauseUI::OnUIRemoved() {
  for (auto* toggle : {_btnSound, _btnMusic, _btnVibration})
    if (toggle) toggle->RemoveAllListeners();
}

}  // namespace Game
