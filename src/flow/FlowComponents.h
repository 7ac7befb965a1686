#pragma once

namespace Game {

// Registers every component type the game's templates name (the first scene, the board,
// the holder, the effects, the board objects and every screen) with the ComponentRegistry,
// engine types included. Called once by the program and tests before the first scene
// loads; repeat calls are harmless.
void RegisterFlowComponents();

}  // namespace Game
