#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"

namespace Velmoth::Common {

// The events a state's handler receives from a GSMachine.
enum class StateEvent : int32_t { Enter = 0, Execute = 1, Exit = 2, EnterPop = 3 };

// A state machine whose states are the values of an enumeration. The owner hands Init a
// mapping from a state to its handler; the machine sends the handler of the current state
// Enter when it becomes current, Execute on every StateUpdate while it stays current, Exit
// when it is left, and EnterPop when PopState brings it back. A state the mapping gives no
// handler for can be current but hears nothing. Before Init (and after Shutdown) the
// machine does nothing. Handlers may change the state from inside a call; the handler
// running finishes first, on its own copy. Main thread only.
template <class State>
requires std::is_enum_v<State>
class GSMachine {
 public:
  using UpdateStateDelegate = std::function<void(StateEvent)>;
  using OnStateChanged = std::function<UpdateStateDelegate(State)>;

  // Keeps the mapping and changes to `initState` at once (its handler hears Enter). A second
  // call is logged as an error and changes nothing.
  void Init(OnStateChanged onStateChange, State initState) {
    if (_initialized) {
      engine::Log::Error("[GSMachine] Init: only called one time!");
      return;
    }
    _onStateChanged = std::move(onStateChange);
    _initialized = true;
    _newState = initState;
    StateUpdate();
  }

  // Requests `state` and runs StateUpdate at once.
  void ChangeState(State state) {
    _newState = state;
    StateUpdate();
  }

  // Once per frame by the owner: Execute to the current handler while the requested state
  // is the current one; otherwise Exit to the current handler, then Enter to the new one.
  void StateUpdate() {
    if (!_initialized) return;
    if (_state == _newState) {
      Send(StateEvent::Execute);
      return;
    }
    if (_state) Send(StateEvent::Exit);
    Enter(*_newState, StateEvent::Enter);
  }

  // Saves the current state (if there is one) on the stack and changes to `state`.
  void PushState(State state) {
    if (_state) _stackStates.push_back(*_state);
    ChangeState(state);
  }

  // Exit to the current handler; then the state saved last becomes current and requested
  // again, and its handler hears EnterPop. With an empty stack the state stays current
  // after its Exit, without a new Enter. Nothing happens before Init.
  void PopState() {
    if (!_initialized) return;
    if (_state) Send(StateEvent::Exit);
    if (_stackStates.empty()) return;
    const State popped = _stackStates.back();
    _stackStates.pop_back();
    _newState = popped;
    Enter(popped, StateEvent::EnterPop);
  }

  bool IsStateInStack(State state) const {
    for (State saved : _stackStates)
      if (saved == state) return true;
    return false;
  }

  // The current state; none before Init and after Shutdown.
  std::optional<State> CurrentState() const { return _state; }

  // Forgets the current and requested state, the mapping and the handler, so the machine
  // can be initialised again; the stack is kept.
  void Shutdown() {
    _state.reset();
    _newState.reset();
    _onStateChanged = nullptr;
    _updateStateDelegate = nullptr;
    _initialized = false;
  }

 private:
  void Enter(State state, StateEvent event) {
    _state = state;
    _updateStateDelegate = _onStateChanged ? _onStateChanged(state) : UpdateStateDelegate{};
    Send(event);
  }

  // A handler that changes the state replaces _updateStateDelegate while it runs, so it
  // runs on a copy.
  void Send(StateEvent event) {
    if (!_updateStateDelegate) return;
    UpdateStateDelegate handler = _updateStateDelegate;
    handler(event);
  }

  std::optional<State> _state;
  std::optional<State> _newState;
  UpdateStateDelegate _updateStateDelegate;
  OnStateChanged _onStateChanged;
  bool _initialized = false;
  std::vector<State> _stackStates;
};

}  // namespace Velmoth::Common
