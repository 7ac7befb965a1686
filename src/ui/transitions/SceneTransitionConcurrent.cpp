#include "src/ui/transitions/SceneTransitionConcurrent.h"

#include "engine/scene/Time.h"

namespace Velmoth::Common {

engine::Routine SceneTransitionConcurrent::Execute() {
  Enter();
  if (sceneLoader) {
    // Loaders start their work in PreLoad and may only swap after PreLoadDone; without
    // both a loader never finishes and the transition would wait for ever.
    sceneLoader->PreLoad();
    sceneLoader->PreLoadDone();
    sceneLoader->Load();
    co_await engine::NextFrame();
    sceneLoader->ActiveScene();
    while (!sceneLoader->IsFinished()) {
      StepLoad(engine::Time::DeltaTime());
      co_await engine::NextFrame();
    }
  }
  while (!Step(engine::Time::DeltaTime())) co_await engine::NextFrame();
  End();
}

}  // namespace Velmoth::Common
