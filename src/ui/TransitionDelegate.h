#pragma once

#include "engine/routine/Routine.h"

namespace Velmoth::Common {

// A full-screen transition: Execute runs it frame by frame as a routine of the scene
// director, which keeps the transition alive until the routine ends.
class TransitionDelegate {
 public:
  virtual ~TransitionDelegate() = default;
  virtual engine::Routine Execute() = 0;
};

}  // namespace Velmoth::Common
