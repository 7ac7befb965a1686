#pragma once

#include <chrono>

namespace engine {

// The real time a windowed Host paces its loop by, and how it waits. This base reads the
// steady clock and sleeps the thread; tests derive a simulated one (time that moves only
// when the test, a stand-in present or a sleep moves it), so pacing is checked without
// waiting for real.
class HostClock {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~HostClock() = default;

  // Monotonic time since an arbitrary start.
  virtual Duration Now();
  // Blocks the calling thread for about `duration` (a real sleep may last a little longer).
  virtual void Sleep(Duration duration);

  // The steady-clock instance hosts use when given none.
  static HostClock& Real();
};

}  // namespace engine
