/*
 * Puts the utility component types into the engine's one shared registry, a line per type; a type
 * left out here is not registered by this call.
 */
#include "src/util/UtilComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/util/FPSDisplay.h"
#include "src/util/PortraitCamera.h"
#include "src/util/TransformScaler.h"
#include "src/util/UIRepeatRotation.h"

namespace Game {

void RegisterUtilComponents() {
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<TransformScaler>();
  registry.Register<PortraitCamera>();
  registry.Register<UIRepeatRotation>();
  registry.Register<FPSDisplay>();
}

}  // namespace Game
