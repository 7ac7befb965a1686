#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

// Runs the routines of one world. The frame loop sets the clock once per frame, calls
// Tick() after Update and TickEndOfFrame() after rendering. Main thread only.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts `routine` for `owner` (may be null for free-standing routines) and runs it up to
  // its first wait before returning.
  template <class T>
  RoutineHandle Start(RoutineOwner* owner, BasicRoutine<T> routine) {
    return StartState(owner, routine.Release());
  }
  RoutineHandle StartState(RoutineOwner* owner, std::shared_ptr<RoutineState> state);

  // Ends a routine without resuming it. Safe to call from inside that routine: it ends at
  // its next wait.
  void Stop(const RoutineHandle& handle);
  void StopAll();

  void SetClock(uint64_t frame, double scaledTime, double unscaledTime);
  void Tick();
  void TickEndOfFrame();

  uint64_t Frame() const { return _frame; }
  double Time() const { return _time; }
  double Realtime() const { return _realtime; }
  size_t ActiveCount() const;

 private:
  friend bool detail::StartChild(RoutineState&, std::shared_ptr<RoutineState>);

  bool IsReady(const RoutineState& s) const;
  void Resume(const std::shared_ptr<RoutineState>& s);
  void Finish(const std::shared_ptr<RoutineState>& s, bool stopped);
  void WakeAwaiters(RoutineState& s, bool inline_);
  void Compact();

  std::vector<std::shared_ptr<RoutineState>> _routines;
  uint64_t _frame = 0;
  double _time = 0;
  double _realtime = 0;
  uint64_t _nextId = 0;
  bool _ticking = false;
};

}  // namespace engine
