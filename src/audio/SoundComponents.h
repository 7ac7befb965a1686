#pragma once

namespace Game {

// Registers SoundManager (and the engine's AudioSource it pools) with the
// ComponentRegistry, so templates can name them. Called by the program and tests at
// start-up; repeat calls are harmless.
void RegisterSoundComponents();

}  // namespace Game
