#pragma once

namespace engine {

// Registers the camera component types with the ComponentRegistry, so templates can name
// them ("Camera"). Called once at start-up by the program and by tests; repeat calls are
// harmless.
void RegisterCameraComponents();

}  // namespace engine
