#pragma once

namespace engine {

// Registers RigidBody and the collider types with the ComponentRegistry, so templates can
// name them. Called once at start-up by the program and by tests; repeat calls are harmless.
void RegisterPhysicsComponents();

}  // namespace engine
