#pragma once

#include <memory>

#include "src/ui/SceneLoader.h"
#include "src/ui/TransitionDelegate.h"

namespace Velmoth::Common {

// Swap while the effect runs: Enter; with a loader PreLoad, PreLoadDone and Load, one frame
// later ActiveScene, then StepLoad each frame until the loader is finished; then Step each
// frame until it says done; End.
class SceneTransitionConcurrent : public TransitionDelegate {
 public:
  std::shared_ptr<SceneLoader> sceneLoader;

  engine::Routine Execute() override;
  virtual void StepLoad(float /*dt*/) {}
  // True when the effect is complete.
  virtual bool Step(float /*dt*/) { return true; }
  virtual void Enter() {}
  virtual void End() {}
};

}  // namespace Velmoth::Common
