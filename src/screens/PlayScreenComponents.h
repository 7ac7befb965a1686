#pragma once

namespace Game {

// Registers the play screen's component types (PlayUI, UIBtnBooster, UICombo) with the
// component registry, so that the "PlayUI" template can name them. Call once at start-up.
void RegisterPlayScreenComponents();

}  // namespace Game
