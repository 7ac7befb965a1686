/*
 * Starts the unload of one scene file and keeps the returned operation so that progress can be
 * polled.
 */
#include "src/ui/UnloadSceneFileLoader.h"

#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "src/ui/SceneFiles.h"

namespace Velmoth::Common {

void UnloadSceneFileLoader::Load() {
  if (engine::World* world = engine::World::Current())
    _loadOperation = world->System<SceneFiles>().UnloadAsync(fileName);
}

bool UnloadSceneFileLoader::IsFinished() {
  // Without an operation there is nothing to wait for.
  return !_loadOperation || _loadOperation->IsDone();
}

void UnloadSceneFileLoader::ActiveScene() {
  engine::Resources::ClearCache();
}

}  // namespace Velmoth::Common
