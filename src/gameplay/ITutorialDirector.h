#pragma once

#include "engine/routine/Routine.h"

namespace Game {

// What the tutorial needs of the play controller: the highlight ring, a place to run its timed
// steps, and the end of the tutorial. Implemented by the play controller, which creates the
// tutorial with itself as director. Main thread only.
class ITutorialDirector {
 public:
  virtual ~ITutorialDirector() = default;

  // Hides the tutorial's highlight ring.
  virtual void HideHighlightObjects() = 0;
  // Shows the highlight ring over the tutorial object of step `index`.
  virtual void HighlightObjectIndex(int index) = 0;
  // Starts `routine` on the controller; it ends with the controller's other routines.
  virtual void RunRoutine(engine::Routine routine) = 0;
  // Reports the tutorial as complete (TrackTutorialComplete), hides the ring and drops the
  // tutorial. The tutorial calls it once, as its last act, so it may be destroyed inside it.
  virtual void FinishTutorial() = 0;
};

}  // namespace Game
