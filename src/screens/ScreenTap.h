#pragma once

namespace Velmoth::Common::UI {
class UIController;
}

namespace Game::Screens {

// The start of every button handler of a screen: false (and no sound) once the screen is
// closing, so a second tap during the hide animation, or a handler called again in the
// same frame, runs nothing; otherwise plays the tap sound and answers true.
bool TapIfOpen(const Velmoth::Common::UI::UIController& screen);

}  // namespace Game::Screens
