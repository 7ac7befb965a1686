#pragma once

#include "engine/scene/World.h"
#include "src/ui/SceneLoader.h"

namespace Velmoth::Common {

// Replaces the scene with one empty root "EmptySceneRoot" carrying a component T: PreLoad
// makes it inactive; PreLoadDone destroys every other root that does not survive scene
// loads and activates it.
template <class T>
class SceneDefaultEmptyLoader : public SceneLoader {
 public:
  void PreLoad() override {
    engine::World* world = engine::World::Current();
    _sceneObj = world->CreateObject("EmptySceneRoot");
    _sceneObj->SetActive(false);
    _sceneObj->AddComponent<T>();
    _isLoaded = true;
  }
  void PreLoadDone() override {
    if (!_sceneObj) return;
    engine::World& world = _sceneObj->GetWorld();
    for (engine::SceneObject* root : world.Roots())
      if (root != _sceneObj && !root->Persistent()) {
        root->SetActive(false);
        world.Destroy(root);
      }
    _sceneObj->SetActive(true);
  }
  bool IsFinished() override { return _isLoaded; }

  engine::SceneObject* SceneObject() const { return _sceneObj; }

 private:
  bool _isLoaded = false;
  engine::SceneObject* _sceneObj = nullptr;
};

}  // namespace Velmoth::Common
