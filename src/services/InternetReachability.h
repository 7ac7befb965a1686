#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

namespace Velmoth::GameOps {

// The device's internet reachability as the services read it ("online" is anything but
// NotReachable). There is no platform probe on these machines: the owner of the SDKs sets
// it from the stand-ins' settings at start-up and marks it offline when a web request finds
// no network. Reads and changes from any thread; a change is logged once.
class InternetReachability {
 public:
  enum class State : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
  };

  explicit InternetReachability(State initial = State::ReachableViaLocalAreaNetwork)
      : _state(initial) {}

  State Current() const { return _state.load(); }
  bool IsOnline() const { return Current() != State::NotReachable; }
  // `why` goes into the log line of a change.
  void Set(State state, std::string_view why);

  static std::string_view ToString(State state);

 private:
  std::atomic<State> _state;
};

}  // namespace Velmoth::GameOps
