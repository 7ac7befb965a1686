#pragma once

namespace engine {

// Registers MeshRenderer, Light and ParticleBurst with the ComponentRegistry, so templates
// can name them. Call once at start-up; repeating is harmless.
void RegisterRenderComponents();

}  // namespace engine
