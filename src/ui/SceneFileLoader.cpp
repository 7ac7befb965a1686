/*
 * Drives one held-back scene load: PreLoad starts it, PreLoadDone releases it, and IsFinished
 * polls the operation.
 */
#include "src/ui/SceneFileLoader.h"

#include "engine/scene/World.h"
#include "src/ui/SceneFiles.h"

namespace Velmoth::Common {

void SceneFileLoader::PreLoad() {
  engine::World* world = engine::World::Current();
  if (!world) return;
  // The operation must be kept here: the load's callbacks hold it only weakly.
  _loadOperation = world->System<SceneFiles>().LoadAdditiveAsync(fileName);
  _loadOperation->SetAllowSceneActivation(false);
}

void SceneFileLoader::PreLoadDone() {
  if (_loadOperation) _loadOperation->SetAllowSceneActivation(true);
}

bool SceneFileLoader::IsFinished() {
  return !_loadOperation || _loadOperation->IsDone();
}

}  // namespace Velmoth::Common
