#pragma once

#include <chrono>
#include <memory>

namespace engine {

using TimePoint = std::chrono::system_clock::time_point;

// A source of the current date and time. The game never reads the system clock directly,
// so tests can move days, time zones and device-clock errors.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual TimePoint UtcNow() const = 0;
  // Local time minus UTC at the current moment.
  virtual std::chrono::seconds LocalOffset() const = 0;
};

// The machine's clock and time zone.
class SystemClock : public IClock {
 public:
  TimePoint UtcNow() const override;
  std::chrono::seconds LocalOffset() const override;
};

// A clock that stands still until told to move; for tests.
class FakeClock : public IClock {
 public:
  explicit FakeClock(TimePoint utc = TimePoint{}, std::chrono::seconds offset = {})
      : _utc(utc), _offset(offset) {}
  TimePoint UtcNow() const override { return _utc; }
  std::chrono::seconds LocalOffset() const override { return _offset; }
  void SetUtc(TimePoint utc) { _utc = utc; }
  void Advance(std::chrono::system_clock::duration d) { _utc += d; }
  void SetLocalOffset(std::chrono::seconds offset) { _offset = offset; }

 private:
  TimePoint _utc;
  std::chrono::seconds _offset;
};

// The process-wide clock. Main thread and workers may read it; replace it only in set-up.
class Clock {
 public:
  static TimePoint UtcNow();
  // The local wall-clock time, expressed as a time point (UTC plus the local offset).
  static TimePoint LocalNow();
  static std::chrono::seconds LocalOffset();
  // Installs a clock; null restores the system clock.
  static void Set(std::shared_ptr<IClock> clock);
  static const IClock& Current();
};

}  // namespace engine
