#pragma once

// Routines: timed game logic written as C++20 coroutines.
//
//   Routine Blink() {
//     co_await Seconds(0.5f);          // scaled game time
//     co_await Until([&] { return _ready; });
//     co_await NextFrame();
//   }
//   owner.StartRoutine(Blink());
//
// Life cycle: a routine is created suspended; RoutineScheduler::Start (normally through
// RoutineOwner::StartRoutine) runs it at once up to its first wait, then the frame loop
// resumes it when its wait is over: NextFrame, Seconds, RealtimeSeconds, Until and While
// in the routine pass after Update of a later frame, EndOfFrame at the end of the current
// frame, an awaited routine as soon as that routine ends. The owner's StopAllRoutines()
// or its destruction ends the routine without resuming it (its locals are destroyed).
// An exception thrown inside a routine is logged and ends that routine only.

#include <any>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class RoutineScheduler;
class RoutineOwner;

enum class RoutineWait {
  Running,
  NextFrame,
  EndOfFrame,
  Seconds,
  RealtimeSeconds,
  Condition,
  Routine,
  Ready
};

// Shared book-keeping of one routine; kept by the scheduler, its owner and handles.
struct RoutineState {
  std::coroutine_handle<> Handle;
  RoutineScheduler* Scheduler = nullptr;
  RoutineOwner* Owner = nullptr;
  uint64_t Id = 0;
  RoutineWait Wait = RoutineWait::Running;
  uint64_t WaitFrame = 0;
  double WaitUntil = 0;
  std::function<bool()> Condition;
  std::shared_ptr<RoutineState> Awaited;
  std::vector<std::weak_ptr<RoutineState>> Awaiters;
  std::weak_ptr<RoutineState> Self;
  bool Resuming = false;
  bool StopRequested = false;
  bool Finished = false;
  bool Stopped = false;
  std::exception_ptr Exception;
  std::any ResultValue;
};

struct RoutinePromiseBase {
  std::shared_ptr<RoutineState> State = std::make_shared<RoutineState>();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { State->Exception = std::current_exception(); }
};

template <class T>
class BasicRoutine;

template <class T>
struct RoutinePromise : RoutinePromiseBase {
  BasicRoutine<T> get_return_object();
  void return_value(T value) { State->ResultValue = std::move(value); }
};

template <>
struct RoutinePromise<void> : RoutinePromiseBase {
  BasicRoutine<void> get_return_object();
  void return_void() {}
};

// A handle to a started routine. Cheap to copy; stays valid (reporting "done") after the
// routine has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> state) : _state(std::move(state)) {}

  bool IsValid() const { return _state != nullptr; }
  bool IsRunning() const { return _state && !_state->Finished; }
  bool IsDone() const { return !_state || _state->Finished; }
  // True when the routine was stopped rather than run to its end.
  bool WasStopped() const { return _state && _state->Stopped; }
  std::exception_ptr Exception() const { return _state ? _state->Exception : nullptr; }
  // The value a routine returned with co_return, when it has finished and is of type T.
  template <class T>
  const T* Result() const {
    if (!_state || !_state->Finished) return nullptr;
    return std::any_cast<T>(&_state->ResultValue);
  }
  uint64_t Id() const { return _state ? _state->Id : 0; }
  const std::shared_ptr<RoutineState>& State() const { return _state; }
  bool operator==(const RoutineHandle& o) const { return _state == o._state; }

 private:
  std::shared_ptr<RoutineState> _state;
};

// The coroutine type of routines; `Routine` returns nothing, `BasicRoutine<T>` returns a T
// with co_return. Move-only; owns its coroutine until it is started.
template <class T>
class [[nodiscard]] BasicRoutine {
 public:
  using promise_type = RoutinePromise<T>;

  BasicRoutine() = default;
  explicit BasicRoutine(std::coroutine_handle<promise_type> h) : _handle(h) {}
  BasicRoutine(BasicRoutine&& o) noexcept : _handle(std::exchange(o._handle, nullptr)) {}
  BasicRoutine& operator=(BasicRoutine&& o) noexcept {
    if (this != &o) {
      Reset();
      _handle = std::exchange(o._handle, nullptr);
    }
    return *this;
  }
  BasicRoutine(const BasicRoutine&) = delete;
  BasicRoutine& operator=(const BasicRoutine&) = delete;
  ~BasicRoutine() { Reset(); }

  bool Valid() const { return static_cast<bool>(_handle); }
  // Hands the coroutine over; used by the scheduler.
  std::shared_ptr<RoutineState> Release() {
    if (!_handle) return nullptr;
    auto state = _handle.promise().State;
    state->Handle = _handle;
    _handle = nullptr;
    return state;
  }

  // Awaiting a routine object starts it as a child of the awaiting routine's owner and
  // continues when it ends.
  auto operator co_await() &&;

 private:
  void Reset() {
    if (_handle) _handle.destroy();
    _handle = nullptr;
  }
  std::coroutine_handle<promise_type> _handle;
};

using Routine = BasicRoutine<void>;

template <class T>
BasicRoutine<T> RoutinePromise<T>::get_return_object() {
  return BasicRoutine<T>(std::coroutine_handle<RoutinePromise<T>>::from_promise(*this));
}

inline BasicRoutine<void> RoutinePromise<void>::get_return_object() {
  return BasicRoutine<void>(std::coroutine_handle<RoutinePromise<void>>::from_promise(*this));
}

namespace detail {

template <class P>
RoutineState& StateOf(std::coroutine_handle<P> h) {
  static_assert(std::is_base_of_v<RoutinePromiseBase, P>, "only routines can await this");
  return *h.promise().State;
}

uint64_t SchedulerFrame(RoutineState& s);
double SchedulerTime(RoutineState& s);
double SchedulerRealtime(RoutineState& s);
// Starts `child` under the awaiting routine's owner; true when it is still running.
bool StartChild(RoutineState& parent, std::shared_ptr<RoutineState> child);
// Makes `parent` wait for `child`; false when the child has already ended.
bool AwaitRoutine(RoutineState& parent, const std::shared_ptr<RoutineState>& child);

}  // namespace detail

// Waits until the routine pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    auto& s = detail::StateOf(h);
    s.Wait = RoutineWait::NextFrame;
    s.WaitFrame = detail::SchedulerFrame(s);
  }
  void await_resume() const noexcept {}
};

// Waits until the end of the current frame (after rendering).
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    detail::StateOf(h).Wait = RoutineWait::EndOfFrame;
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time (stands still while the time scale is 0); resumes
// in the first frame whose time has reached the target, never in the current frame.
struct Seconds {
  float Duration;
  explicit Seconds(float seconds) : Duration(seconds) {}
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    auto& s = detail::StateOf(h);
    s.Wait = RoutineWait::Seconds;
    s.WaitFrame = detail::SchedulerFrame(s);
    s.WaitUntil = detail::SchedulerTime(s) + Duration;
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of unscaled time (runs on while the game is paused by time scale).
struct RealtimeSeconds {
  float Duration;
  explicit RealtimeSeconds(float seconds) : Duration(seconds) {}
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const {
    auto& s = detail::StateOf(h);
    s.Wait = RoutineWait::RealtimeSeconds;
    s.WaitFrame = detail::SchedulerFrame(s);
    s.WaitUntil = detail::SchedulerRealtime(s) + Duration;
  }
  void await_resume() const noexcept {}
};

// Waits until `condition` holds, tested once per frame from the next frame on.
struct Until {
  std::function<bool()> Condition;
  explicit Until(std::function<bool()> condition) : Condition(std::move(condition)) {}
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto& s = detail::StateOf(h);
    s.Wait = RoutineWait::Condition;
    s.WaitFrame = detail::SchedulerFrame(s);
    s.Condition = std::move(Condition);
  }
  void await_resume() const noexcept {}
};

// Waits while `condition` holds, tested once per frame from the next frame on.
struct While : Until {
  explicit While(std::function<bool()> condition)
      : Until([c = std::move(condition)] { return !c(); }) {}
};

// Awaiting a handle waits for that (already started) routine to end.
struct RoutineHandleAwaiter {
  RoutineHandle Target;
  bool await_ready() const noexcept { return Target.IsDone(); }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    return detail::AwaitRoutine(detail::StateOf(h), Target.State());
  }
  void await_resume() const noexcept {}
};

inline RoutineHandleAwaiter operator co_await(RoutineHandle handle) {
  return RoutineHandleAwaiter{std::move(handle)};
}

template <class T>
struct ChildRoutineAwaiter {
  BasicRoutine<T> Child;
  std::shared_ptr<RoutineState> Started;
  bool await_ready() const noexcept { return !Child.Valid(); }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    Started = Child.Release();
    return detail::StartChild(detail::StateOf(h), Started);
  }
  // The child's co_return value (a default value when it failed or was stopped).
  T await_resume() {
    if constexpr (!std::is_void_v<T>) {
      if (Started && Started->ResultValue.has_value())
        return std::any_cast<T>(Started->ResultValue);
      return T{};
    }
  }
};

template <class T>
auto BasicRoutine<T>::operator co_await() && {
  return ChildRoutineAwaiter<T>{std::move(*this), nullptr};
}

}  // namespace engine
