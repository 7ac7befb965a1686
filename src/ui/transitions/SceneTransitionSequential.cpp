/*
 * Runs a transition as a single coroutine in which the two effect phases enclose the scene swap,
 * with callbacks at the phase borders.
 */
#include "src/ui/transitions/SceneTransitionSequential.h"

#include "engine/scene/Time.h"

namespace Velmoth::Common {

engine::Routine SceneTransitionSequential::Execute() {
  Enter();
  if (sceneLoader) sceneLoader->PreLoad();
  if (onStepOutEnter) onStepOutEnter();
  while (!StepOut(engine::Time::DeltaTime())) co_await engine::NextFrame();
  if (onStepOutDidFinish) onStepOutDidFinish();
  if (sceneLoader) {
    // Held back until the cover is complete, so the loader may work during StepOut but not swap in
    // view.
    sceneLoader->PreLoadDone();
    sceneLoader->Load();
    while (!sceneLoader->IsFinished()) {
      StepLoad(engine::Time::DeltaTime());
      co_await engine::NextFrame();
    }
    sceneLoader->ActiveScene();
  }
  if (onStepInEnter) onStepInEnter();
  while (!StepIn(engine::Time::DeltaTime())) co_await engine::NextFrame();
  if (onStepInDidFinish) onStepInDidFinish();
  End();
}

}  // namespace Velmoth::Common
