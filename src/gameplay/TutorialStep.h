#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/routine/Routine.h"
#include "engine/scene/SceneRef.h"
#include "src/gameplay/TutorialData.h"

namespace Game {

class GObject;
class IGameplayEvents;
class ITutorialDirector;

// Leads the player through the tutorial level's scripted picks. Step k rings the tutorial
// object with the k-th smallest number of the script's Steps; only that object may be picked
// (CanSelect) until the play controller reports the pick done (FinishStep). One frame after
// the start and after every finished step but the last, the step's event goes out
// (TrackTutorialStep) and the director rings the step's object (HighlightObjectIndex); after
// the last step the director is told to finish the tutorial (FinishTutorial, once).
//
// The play controller, as director, creates it when it loads the tutorial level (Load, with
// the number of objects it is about to place), places object n at GetPositionByIndex(n),
// registers each with AddTutorialObject(n, object), sends TrackTutorialStart and calls Start.
// The director's FinishTutorial sends TrackTutorialComplete, hides the ring and destroys this
// object: FinishStep and Start touch nothing of it once they have called FinishTutorial. The
// step routine runs on the director and, should the tutorial be destroyed first, ends
// without touching it. `director` and `events` must outlive it. Main thread only.
class TutorialStep {
 public:
  TutorialStep(ITutorialDirector& director, IGameplayEvents& events, TutorialData data,
               std::string source = std::string(TutorialData::ResourcePath));
  ~TutorialStep();
  TutorialStep(const TutorialStep&) = delete;
  TutorialStep& operator=(const TutorialStep&) = delete;

  // Parses `text` (see TutorialData) and checks it against a level of `objectCount` objects;
  // an error names `source` and the entry, and the level is then to be played without a
  // tutorial.
  static engine::Result<std::unique_ptr<TutorialStep>> FromText(ITutorialDirector& director,
                                                                IGameplayEvents& events,
                                                                std::string_view text,
                                                                std::string_view source,
                                                                int objectCount);
  // FromText over the shipped text asset at TutorialData::ResourcePath.
  static engine::Result<std::unique_ptr<TutorialStep>> Load(ITutorialDirector& director,
                                                            IGameplayEvents& events,
                                                            int objectCount);

  // The local position (relative to the play controller) of object number `index`, which
  // must be one the data covers.
  engine::Vector3 GetPositionByIndex(int index) const;
  // Registers object number `index` as a tutorial object if the script leads to it; other
  // numbers are ignored. A number is registered once.
  void AddTutorialObject(int index, GObject* obj);
  // The tutorial objects in the order of their numbers, so entry k is step k's object; null
  // where one has been destroyed since it was registered.
  std::vector<GObject*> TutorialObjects() const;

  // Runs the first step through the director. Every step must have its object by now; if one
  // is missing the tutorial cannot be played to its end, so it is logged and finished at once
  // (every pick is free from then on).
  void Start();
  // Whether `obj3d` is the current step's object; false once every step is done.
  bool CanSelect(const GObject* obj3d) const;
  // The current step's pick has been handled: the ring goes, and the next step follows one
  // frame later, or, after the last, the director finishes the tutorial. Ignored once every
  // step is done, so the tutorial is finished once.
  void FinishStep();

  // The current step, from 0; equal to StepCount() once every step is done.
  int Step() const { return _step; }
  int StepCount() const { return static_cast<int>(_data.Steps.size()); }
  bool IsFinished() const { return _step >= StepCount(); }
  const TutorialData& Data() const { return _data; }

 private:
  engine::Routine RoutineStep(std::weak_ptr<void> alive);

  TutorialData _data;
  ITutorialDirector& _director;
  IGameplayEvents& _events;
  int _step = 0;
  // Registered tutorial objects with their numbers, ordered by number.
  std::vector<std::pair<int, engine::SceneRef<GObject>>> _objTutorials;
  std::string _source;
  // Expires with this object; the step routine checks it before it touches anything.
  std::shared_ptr<void> _alive;
};

}  // namespace Game
