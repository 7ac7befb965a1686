#pragma once

#include <memory>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class RoutineScheduler;

// Something that starts routines and ends them all when it is told to or dies: every
// component, and services that live outside the scene.
class RoutineOwner {
 public:
  explicit RoutineOwner(RoutineScheduler* scheduler = nullptr) : _scheduler(scheduler) {}
  virtual ~RoutineOwner();
  RoutineOwner(const RoutineOwner&) = delete;
  RoutineOwner& operator=(const RoutineOwner&) = delete;

  // Starts a routine owned by this object. Returns an invalid handle (and logs) when the
  // owner cannot run routines now (no scheduler, or an inactive component).
  template <class T>
  RoutineHandle StartRoutine(BasicRoutine<T> routine) {
    return StartRoutineState(routine.Release());
  }
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  size_t RunningRoutineCount() const;

  void SetRoutineScheduler(RoutineScheduler* scheduler) { _scheduler = scheduler; }

 protected:
  // The scheduler to start routines on and whether starting is allowed now.
  virtual RoutineScheduler* SchedulerForStart() { return _scheduler; }

 private:
  friend class RoutineScheduler;
  friend bool detail::StartChild(RoutineState&, std::shared_ptr<RoutineState>);
  RoutineHandle StartRoutineState(std::shared_ptr<RoutineState> state);
  void Forget(RoutineState* state);

  RoutineScheduler* _scheduler;
  std::vector<std::weak_ptr<RoutineState>> _routines;
};

}  // namespace engine
