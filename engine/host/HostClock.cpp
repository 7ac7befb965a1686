/*
 * Gives a host real time in nanoseconds and a thread sleep that returns at once for zero or
 * negative durations.
 */
#include "engine/host/HostClock.h"

#include <thread>

namespace engine {

HostClock::Duration HostClock::Now() {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void HostClock::Sleep(Duration duration) {
  if (duration > Duration::zero()) std::this_thread::sleep_for(duration);
}

HostClock& HostClock::Real() {
  static HostClock clock;
  return clock;
}

}  // namespace engine
