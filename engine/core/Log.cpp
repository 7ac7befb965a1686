/*
 * Sends log lines to an installed sink or to stderr, and reports failed assertions. A line passes
 * the level filter first, then, under one mutex, goes to the sink or, without one, through the
 * on/off switch to stderr. LogCapture installs a sink that points back at itself, so it has to
 * outlive its use as the sink.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/Assert.h"

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  Log::Sink sink;
  std::atomic<bool> enabled{true};
  std::atomic<int> minLevel{0};
};

LogState& State() {
  static LogState state;
  return state;
}

// Reads the environment once, on the first call; later changes to the variable have no effect.
bool ForcedOn() {
  static const bool forced = [] {
    const char* v = std::getenv("VELMOTH_LOG");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return forced;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  // Comes before the sink, so a capture also misses debug lines while the minimum is 0 (Debug is
  // -1).
  if (static_cast<int>(level) < s.minLevel.load()) return;
  std::lock_guard lock(s.mutex);
  if (s.sink) {
    // Runs with the mutex held, which is not recursive: a sink must not log or call SetSink.
    s.sink(level, message);
    return;
  }
  if (!s.enabled.load() && !ForcedOn()) return;
  // A string_view need not end in a null byte, so the precision bounds the read.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
               message.data());
}

void Log::SetEnabled(bool enabled) {
  State().enabled = enabled;
}
bool Log::Enabled() {
  return State().enabled.load() || ForcedOn();
}
void Log::SetMinLevel(LogLevel level) {
  State().minLevel = static_cast<int>(level);
}

void Log::SetSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  State().sink = std::move(sink);
}

LogCapture::LogCapture() {
  Log::SetSink([this](LogLevel level, std::string_view line) {
    _lines.emplace_back(line);
    _levels.push_back(level);
  });
}

LogCapture::~LogCapture() {
  Log::SetSink({});
}

// Relies on both vectors growing and clearing together, so one index fits both.
std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < _lines.size(); ++i)
    if (_levels[i] == LogLevel::Error) out.push_back(_lines[i]);
  return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& line : _lines)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

// Writes to stderr directly, so the message appears even when the log is off.
void AssertFailed(const char* cond, const char* msg, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, msg, cond);
  std::abort();
}

}  // namespace engine
