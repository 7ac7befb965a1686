/*
 * Swaps the scene's non-persistent roots for an instantiated template once the load has arrived
 * and the swap is allowed. PreLoadDone and each IsFinished poll try the swap, so it happens
 * whichever condition comes last.
 */
#include "src/ui/SceneTemplateLoader.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/World.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"

namespace Velmoth::Common {

void SceneTemplateLoader::PreLoad() {
  _world = engine::World::Current();
  _loadRequest = engine::Resources::RequestTemplate(templatePath, _world);
}

void SceneTemplateLoader::PreLoadDone() {
  _swapAllowed = true;
  TrySwap();
}

bool SceneTemplateLoader::IsFinished() {
  TrySwap();
  if (!_loadRequest || !_loadRequest->IsDone()) return false;
  // Before the swap is allowed, a finished load alone counts as finished.
  return !_swapAllowed || _swapped;
}

void SceneTemplateLoader::TrySwap() {
  if (!_swapAllowed || _swapped || !_loadRequest || !_loadRequest->IsDone()) return;
  // Marked before the outcome is known, so a failure is logged once and IsFinished can still
  // become true.
  _swapped = true;
  const auto& loaded = _loadRequest->Get();
  if (!loaded) {
    engine::Log::Error("SceneTemplateLoader: {}; the scene is kept", loaded.ErrorMessage());
    return;
  }
  for (engine::SceneObject* root : _world->Roots())
    if (!root->Persistent()) {
      // Destruction completes at the end of the frame; deactivating takes the old root out of play
      // while the new tree is already there.
      root->SetActive(false);
      _world->Destroy(root);
    }
  auto made = engine::Instantiator::Instantiate(*loaded.Value(), nullptr, _world);
  if (!made) {
    engine::Log::Error("SceneTemplateLoader: {}", made.ErrorMessage());
    return;
  }
  _sceneRoot = made.Value();
  _sceneRoot->SetName("SceneRoot");
}

}  // namespace Velmoth::Common
