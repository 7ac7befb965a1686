/*
 * Adds the concrete component types of level play to the engine's shared registry, one call per
 * type.
 */
#include "src/gameplay/GameplayComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "src/gameplay/EffectManager.h"
#include "src/gameplay/G7Holder.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/InputHelper.h"
#include "src/gameplay/PlayerController.h"

namespace Game {

void RegisterGameplayComponents() {
  auto& registry = engine::ComponentRegistry::Instance();
  registry.Register<GObject>();
  registry.Register<GameplayController>();
  // GameplayController::Setup instantiates templates that must carry this type, GBoard and, in
  // seven-slot mode, G7Holder; it logs an error if the component is absent.
  registry.Register<EffectManager>();
  registry.Register<GBoard>();
  registry.Register<G7Holder>();
  registry.Register<InputHelper>();
  registry.Register<PlayerController>();
}

}  // namespace Game
