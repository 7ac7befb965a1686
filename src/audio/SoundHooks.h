#pragma once

#include <functional>

namespace Game {

// The sound callbacks that pieces below or beside the sound manager leave open, ready to
// hand to them. Each looks up SoundManager::Instance() when it runs (not when it is made),
// so a hook set once at scene set-up follows a manager made later and is silent while
// there is none. The scene that builds the play wires them:
//
//   holder->PlaySfxThrowObject = SoundHooks::ThrowObject();
//   ComboController combo(comboDisplay, SoundHooks::Combo());
//
// and the play controller calls AddedObject() and Vibrate() where an object arrives in the
// holder and a group is collected. The buttons' tap (UITapSound) the manager installs
// itself. Main thread.
class SoundHooks {
 public:
  static std::function<void()> TapButton();
  static std::function<void()> AddedObject();
  static std::function<void()> ThrowObject();
  // Takes the combo sound's number (0 for the first collection of a chain).
  static std::function<void(int)> Combo();
  static std::function<void()> LevelComplete();
  static std::function<void()> Vibrate();
};

}  // namespace Game
