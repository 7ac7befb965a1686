#pragma once

#include <functional>
#include <memory>

#include "src/ui/SceneLoader.h"
#include "src/ui/TransitionDelegate.h"

namespace Velmoth::Common {

// Cover, swap, uncover, one step per frame with the frame's scaled time:
// Enter, loader PreLoad, onStepOutEnter; StepOut each frame (from this one) until it says
// done; onStepOutDidFinish; loader PreLoadDone, Load, StepLoad each frame until the loader
// is finished, ActiveScene; onStepInEnter; StepIn each frame (from this one) until done;
// onStepInDidFinish; End. Without a loader the uncover starts in the frame the cover ends.
class SceneTransitionSequential : public TransitionDelegate {
 public:
  std::shared_ptr<SceneLoader> sceneLoader;
  std::function<void()> onStepOutEnter;
  std::function<void()> onStepOutDidFinish;
  std::function<void()> onStepInEnter;
  std::function<void()> onStepInDidFinish;

  engine::Routine Execute() override;
  virtual void StepLoad(float /*dt*/) {}
  // True when the cover is complete.
  virtual bool StepOut(float /*dt*/) { return true; }
  // True when the uncover is complete.
  virtual bool StepIn(float /*dt*/) { return true; }
  virtual void Enter() {}
  virtual void End() {}
};

}  // namespace Velmoth::Common
