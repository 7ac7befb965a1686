/*
 * Connects up to three toggles to the sound manager and disconnects them again, using one table of
 * getter and flip methods for all three.
 */
#include "src/screens/ScreenSwitches.h"

#include "src/audio/SoundManager.h"
#include "src/ui/widgets/UIToggleState.h"

namespace Game::Screens {

void BindSoundSwitches(Velmoth::UI::UIToggleState* sound, Velmoth::UI::UIToggleState* music,
                       Velmoth::UI::UIToggleState* vibration) {
  struct Switch {
    Velmoth::UI::UIToggleState* toggle;
    bool (SoundManager::*get)() const;
    void (SoundManager::*flip)();
  };
  const Switch switches[] = {
      {sound, &SoundManager::IsSfxOn, &SoundManager::ToggleSfx},
      {music, &SoundManager::IsBgmOn, &SoundManager::ToggleBGM},
      {vibration, &SoundManager::IsVibrateOn, &SoundManager::ToggleVibrate},
  };
  SoundManager* manager = SoundManager::Instance();
  for (const Switch& s : switches) {
    if (!s.toggle) continue;
    // With no sound manager the switch simply shows on.
    s.toggle->SetInitValue(manager ? (manager->*s.get)() : true);
    // The listener keeps only the method pointer and asks for the manager at each change, so it
    // does nothing when there is none by then.
    s.toggle->AddOnChange([flip = s.flip](bool) {
      if (SoundManager* m = SoundManager::Instance()) (m->*flip)();
    });
  }
}

void UnbindSoundSwitches(Velmoth::UI::UIToggleState* sound, Velmoth::UI::UIToggleState* music,
                         Velmoth::UI::UIToggleState* vibration) {
  for (auto* toggle : {sound, music, vibration})
    if (toggle) toggle->RemoveAllListeners();
}

}  // namespace Game::Screens
