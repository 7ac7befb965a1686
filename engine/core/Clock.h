#pragma once

#include <atomic>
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

// A clock that stands still until told to move; for tests. Workers may read it while the
// test moves it (an SDK stand-in stamping its log), so its readings are atomic.
class FakeClock : public IClock {
 public:
  explicit FakeClock(TimePoint utc = TimePoint{}, std::chrono::seconds offset = {})
      : _utc(utc.time_since_epoch().count()), _offset(offset.count()) {}
  TimePoint UtcNow() const override { return TimePoint(TimePoint::duration(_utc.load())); }
  std::chrono::seconds LocalOffset() const override { return std::chrono::seconds(_offset.load()); }
  void SetUtc(TimePoint utc) { _utc = utc.time_since_epoch().count(); }
  void Advance(std::chrono::system_clock::duration d) {
    _utc += std::chrono::duration_cast<TimePoint::duration>(d).count();
  }
  void SetLocalOffset(std::chrono::seconds offset) { _offset = offset.count(); }

 private:
  std::atomic<TimePoint::rep> _utc;
  std::atomic<std::chrono::seconds::rep> _offset;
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
