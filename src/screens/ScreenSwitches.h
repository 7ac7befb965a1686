#pragma once

namespace Velmoth::UI {
class UIToggleState;
}

namespace Game::Screens {

// The sound, music and vibration switches of a screen (any may be null): each shows the
// sound manager's saved setting first and only then listens, a change flipping that
// setting (the value the switch reports is not used, so the two cannot disagree for long).
void BindSoundSwitches(Velmoth::UI::UIToggleState* sound, Velmoth::UI::UIToggleState* music,
                       Velmoth::UI::UIToggleState* vibration);
// Drops every change listener of the three switches (the screen is going).
void UnbindSoundSwitches(Velmoth::UI::UIToggleState* sound, Velmoth::UI::UIToggleState* music,
                         Velmoth::UI::UIToggleState* vibration);

}  // namespace Game::Screens
