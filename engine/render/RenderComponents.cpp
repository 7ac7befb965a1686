/*
 * Adds the render component types to the shared ComponentRegistry; a new type needs its own
 * Register line here.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterRenderComponents() {
  auto& registry = ComponentRegistry::Instance();
  registry.Register<MeshRenderer>();
  registry.Register<Light>();
  registry.Register<ParticleBurst>();
}

}  // namespace engine
