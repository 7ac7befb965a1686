/*
 * Routes time readings through one replaceable clock guarded by a mutex.
 */
#include "engine/core/Clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}

// The caller must hold ClockMutex while using the returned reference.
std::shared_ptr<IClock>& Installed() {
  static std::shared_ptr<IClock> clock = std::make_shared<SystemClock>();
  return clock;
}

// The copied pointer keeps the clock alive after the lock is released, even if Set replaces it
// during a reading.
std::shared_ptr<IClock> Snapshot() {
  std::lock_guard lock(ClockMutex());
  return Installed();
}

}  // namespace

TimePoint SystemClock::UtcNow() const {
  return std::chrono::system_clock::now();
}

std::chrono::seconds SystemClock::LocalOffset() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::chrono::seconds(local.tm_gmtoff);
}

TimePoint Clock::UtcNow() {
  return Snapshot()->UtcNow();
}

TimePoint Clock::LocalNow() {
  // One snapshot serves both readings, so time and offset come from the same clock.
  auto c = Snapshot();
  return c->UtcNow() + c->LocalOffset();
}

std::chrono::seconds Clock::LocalOffset() {
  return Snapshot()->LocalOffset();
}

void Clock::Set(std::shared_ptr<IClock> clock) {
  std::lock_guard lock(ClockMutex());
  Installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

const IClock& Clock::Current() {
  std::lock_guard lock(ClockMutex());
  return *Installed();
}

}  // namespace engine
