#pragma once

namespace Game {

// Makes every screen type of this library (and the watch-ad button) known to templates.
void RegisterScreenComponents();

}  // namespace Game
