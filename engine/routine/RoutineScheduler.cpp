/*
 * Runs coroutines up to their waits and resumes them once the recorded wait is over. A start
 * stores the state in the scheduler's list and weakly in the owner's, then runs it to its first
 * wait. Later, Tick and TickEndOfFrame test that wait, the former against the frame and times last
 * given to SetClock, so the clock has to be set before the pass. A started routine ends through
 * Finish, which destroys the coroutine frame and then wakes its awaiters.
 */
#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/routine/RoutineOwner.h"

namespace engine {

namespace detail {

uint64_t SchedulerFrame(RoutineState& s) {
  return s.Scheduler ? s.Scheduler->Frame() : 0;
}
double SchedulerTime(RoutineState& s) {
  return s.Scheduler ? s.Scheduler->Time() : 0;
}
double SchedulerRealtime(RoutineState& s) {
  return s.Scheduler ? s.Scheduler->Realtime() : 0;
}

// The child gets the parent's owner, so stopping that owner's routines ends both. It runs to its
// first wait inside this call; if it has already finished by then, or could not start, the result
// is false and the parent records no wait.
bool StartChild(RoutineState& parent, std::shared_ptr<RoutineState> child) {
  if (!child || !parent.Scheduler) return false;
  RoutineScheduler* scheduler = parent.Scheduler;
  RoutineHandle handle =
      parent.Owner ? parent.Owner->StartRoutineState(child) : scheduler->StartState(nullptr, child);
  return AwaitRoutine(parent, handle.State());
}

// Links both directions: the parent keeps the child's state alive through Awaited, and the child
// lists the parent so that Finish can wake it.
bool AwaitRoutine(RoutineState& parent, const std::shared_ptr<RoutineState>& child) {
  if (!child || child->Finished) return false;
  parent.Wait = RoutineWait::Routine;
  parent.Awaited = child;
  child->Awaiters.push_back(parent.Self);
  return true;
}

}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

RoutineHandle RoutineScheduler::StartState(RoutineOwner* owner,
                                           std::shared_ptr<RoutineState> state) {
  if (!state || !state->Handle) return {};
  state->Scheduler = this;
  state->Owner = owner;
  state->Id = ++_nextId;
  // Must be set before Resume, because the body may await a child during its first run and
  // AwaitRoutine then hands Self to that child.
  state->Self = state;
  _routines.push_back(state);
  if (owner) owner->_routines.push_back(state);
  Resume(state);
  return RoutineHandle(state);
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  auto s = handle.State();
  if (!s || s->Finished || s->Scheduler != this) return;
  // A coroutine that is executing cannot be destroyed, so it is only flagged; Resume finishes it
  // when control comes back.
  if (s->Resuming) {
    s->StopRequested = true;
    return;
  }
  Finish(s, true);
}

void RoutineScheduler::StopAll() {
  // Stopping may run destructors that start or stop other routines; loop until quiet.
  while (true) {
    // Works on a copy, since a destructor run by Stop may start a routine and so grow _routines
    // during the loop.
    auto live = _routines;
    bool any = false;
    for (auto& s : live) {
      if (!s->Finished) {
        any = true;
        Stop(RoutineHandle(s));
      }
    }
    Compact();
    if (!any) break;
  }
}

void RoutineScheduler::SetClock(uint64_t frame, double scaledTime, double unscaledTime) {
  _frame = frame;
  _time = scaledTime;
  _realtime = unscaledTime;
}

bool RoutineScheduler::IsReady(const RoutineState& s) const {
  switch (s.Wait) {
    case RoutineWait::NextFrame:
      // The strict comparison makes a wait last into a later frame: with WaitFrame 10 it ends at
      // frame 11 at the earliest. The timed waits below do the same, even for zero seconds.
      return _frame > s.WaitFrame;
    case RoutineWait::Seconds:
      return _frame > s.WaitFrame && _time >= s.WaitUntil;
    case RoutineWait::RealtimeSeconds:
      return _frame > s.WaitFrame && _realtime >= s.WaitUntil;
    case RoutineWait::Condition:
      return _frame > s.WaitFrame && (!s.Condition || s.Condition());
    case RoutineWait::Routine:
      return !s.Awaited || s.Awaited->Finished;
    case RoutineWait::Ready:
      return true;
    case RoutineWait::Running:
    // Left to TickEndOfFrame, which checks for this wait itself.
    case RoutineWait::EndOfFrame:
      return false;
  }
  return false;
}

void RoutineScheduler::Tick() {
  // Holds off Compact, so the indices of this pass stay valid.
  _ticking = true;
  // Routines started during the pass already ran up to their first wait.
  size_t count = _routines.size();
  for (size_t i = 0; i < count; ++i) {
    // A copy of the pointer, not a reference: resuming may start routines and reallocate
    // _routines.
    auto s = _routines[i];
    if (s->Finished || s->Resuming) continue;
    bool ready = false;
    // The wait condition is a stored callable and may throw; that ends its own routine as stopped
    // and the pass goes on.
    try {
      ready = IsReady(*s);
    } catch (const std::exception& e) {
      Log::Error("routine wait condition failed: {}", e.what());
      Finish(s, true);
      continue;
    }
    if (ready) Resume(s);
  }
  _ticking = false;
  Compact();
}

void RoutineScheduler::TickEndOfFrame() {
  // Fixed before the loop, so a routine started during this pass that waits for the end of the
  // frame is left for the next call.
  size_t count = _routines.size();
  for (size_t i = 0; i < count; ++i) {
    auto s = _routines[i];
    if (!s->Finished && !s->Resuming && s->Wait == RoutineWait::EndOfFrame) Resume(s);
  }
  Compact();
}

size_t RoutineScheduler::ActiveCount() const {
  return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(),
                                           [](const auto& s) { return !s->Finished; }));
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  // The old wait is cleared before resuming because the coroutine records its next one while it
  // runs; clearing afterwards would erase it.
  s->Wait = RoutineWait::Running;
  s->Condition = nullptr;
  s->Awaited.reset();
  s->Resuming = true;
  s->Handle.resume();
  s->Resuming = false;
  // Tested before StopRequested, so a routine that reaches its end despite a pending stop counts
  // as completed.
  if (s->Handle.done()) {
    Finish(s, false);
  } else if (s->StopRequested) {
    Finish(s, true);
  }
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& s, bool stopped) {
  if (s->Finished) return;
  // Set before anything else runs, so a destructor in the coroutine frame that stops this routine
  // again returns early.
  s->Finished = true;
  s->Stopped = stopped;
  if (s->Exception) {
    try {
      std::rethrow_exception(s->Exception);
    } catch (const std::exception& e) {
      Log::Error("routine {} ended by an exception: {}", s->Id, e.what());
    } catch (...) {
      Log::Error("routine {} ended by an unknown exception", s->Id);
    }
  }
  if (s->Owner) s->Owner->Forget(s.get());
  s->Owner = nullptr;
  // The handle is cleared before the frame is destroyed, so code run by its destructors finds no
  // handle to a dying frame.
  auto handle = std::exchange(s->Handle, nullptr);
  s->Condition = nullptr;
  s->Awaited.reset();
  if (handle) handle.destroy();
  // A routine that ran to its end hands control straight back to whoever awaited it; one
  // that was stopped lets its awaiters continue in the next routine pass, so stopping
  // never runs game code in the middle of a stop.
  WakeAwaiters(*s, !stopped);
}

void RoutineScheduler::WakeAwaiters(RoutineState& s, bool inline_) {
  // The list is taken out first, because a resumed parent can run code that changes it.
  auto awaiters = std::move(s.Awaiters);
  s.Awaiters.clear();
  for (auto& w : awaiters) {
    auto parent = w.lock();
    if (!parent || parent->Finished || parent->Wait != RoutineWait::Routine) continue;
    // The parent may have moved on to await another routine since it was listed here.
    if (parent->Awaited.get() != &s) continue;
    // A parent still inside its own Resume cannot be resumed again; it is marked Ready for Tick to
    // pick up.
    if (inline_ && !parent->Resuming) {
      Resume(parent);
    } else {
      parent->Awaited.reset();
      parent->Wait = RoutineWait::Ready;
    }
  }
}

void RoutineScheduler::Compact() {
  if (_ticking) return;
  std::erase_if(_routines, [](const auto& s) { return s->Finished && !s->Resuming; });
}

RoutineOwner::~RoutineOwner() {
  StopAllRoutines();
}

RoutineHandle RoutineOwner::StartRoutineState(std::shared_ptr<RoutineState> state) {
  if (!state) return {};
  RoutineScheduler* scheduler = SchedulerForStart();
  if (!scheduler) {
    // The coroutine frame is released with the state's last owner.
    if (state->Handle) {
      auto h = std::exchange(state->Handle, nullptr);
      h.destroy();
    }
    return {};
  }
  return scheduler->StartState(this, std::move(state));
}

void RoutineOwner::StopRoutine(const RoutineHandle& handle) {
  auto s = handle.State();
  // Finish clears Owner, so a handle to a finished routine is ignored here.
  if (!s || s->Owner != this || !s->Scheduler) return;
  s->Scheduler->Stop(handle);
}

void RoutineOwner::StopAllRoutines() {
  while (!_routines.empty()) {
    // Moved out because Stop leads to Forget, which erases from _routines. Routines started
    // meanwhile land in the emptied list and are handled by the next round.
    auto list = std::move(_routines);
    _routines.clear();
    for (auto& w : list) {
      auto s = w.lock();
      if (s && !s->Finished && s->Scheduler) s->Scheduler->Stop(RoutineHandle(s));
      if (s && s->StopRequested && !s->Finished) _routines.push_back(s);  // ends at its next wait
    }
    // Routines that are only flagged cannot end until control returns to them, so looping on for
    // them would never finish.
    bool pendingOnly = std::all_of(_routines.begin(), _routines.end(), [](const auto& w) {
      auto s = w.lock();
      return !s || s->StopRequested;
    });
    if (pendingOnly) break;
  }
}

size_t RoutineOwner::RunningRoutineCount() const {
  return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(), [](const auto& w) {
    auto s = w.lock();
    return s && !s->Finished;
  }));
}

// Drops entries whose state has expired along with the given one.
void RoutineOwner::Forget(RoutineState* state) {
  std::erase_if(_routines, [state](const auto& w) {
    auto s = w.lock();
    return !s || s.get() == state;
  });
}

}  // namespace engine
