#pragma once

namespace Game {

// Registers the utility components (TransformScaler, PortraitCamera, UIRepeatRotation,
// FPSDisplay) with the engine's ComponentRegistry so templates can name them. Called once
// at start-up and by tests; repeat calls are harmless.
void RegisterUtilComponents();

}  // namespace Game
