/*
 * Holds the logic behind a shared atomic state: Set swaps it and logs real changes through
 * ToString.
 */
#include "src/services/InternetReachability.h"

#include "engine/core/Log.h"

namespace Velmoth::GameOps {

void InternetReachability::Set(State state, std::string_view why) {
  // The swap returns the old value in one step, so of two threads setting one new state just one
  // logs.
  const State before = _state.exchange(state);
  if (before != state)
    engine::Log::Info("Internet reachability: {} -> {} ({})", ToString(before), ToString(state),
                      why);
}

std::string_view InternetReachability::ToString(State state) {
  switch (state) {
    case State::NotReachable:
      return "NotReachable";
    case State::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case State::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  return "unknown";
}

}  // namespace Velmoth::GameOps
