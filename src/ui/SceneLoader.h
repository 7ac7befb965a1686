#pragma once

namespace Velmoth::Common {

// Swaps content while a transition runs. The transition skeletons call PreLoad first,
// PreLoadDone when the swap may happen, Load, then poll IsFinished once per frame and call
// ActiveScene when it is; a loader must tolerate PreLoadDone before its load has arrived.
class SceneLoader {
 public:
  virtual ~SceneLoader() = default;
  virtual void PreLoad() {}
  virtual void Load() {}
  virtual bool IsFinished() = 0;
  virtual void PreLoadDone() {}
  virtual void ActiveScene() {}
};

}  // namespace Velmoth::Common
