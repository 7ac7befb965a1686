#pragma once

namespace Game {

// Registers the level-play components (GObject, GBoard, G7Holder, InputHelper,
// PlayerController) with the engine's ComponentRegistry, so that templates can name them and
// live copies can be made of objects that carry them. Called once at start-up and by tests;
// repeat calls are harmless.
void RegisterGameplayComponents();

}  // namespace Game
