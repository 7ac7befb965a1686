#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug lines are dropped unless SetMinLevel(LogLevel::Debug) lets them through.
enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2 };

// Process-wide log. Off switches all output (the game turns it off at start-up);
// VELMOTH_LOG=1 in the environment keeps it on. Tests may install a sink to read lines.
// Thread-safe: lines from worker threads are written whole.
class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }

  template <class... Args>
  static void Debug(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }

  static void Write(LogLevel level, std::string_view message);

  // Switches output on or off; VELMOTH_LOG=1 overrides "off".
  static void SetEnabled(bool enabled);
  static bool Enabled();
  // Lines below this level are dropped (Info at start: no debug lines).
  static void SetMinLevel(LogLevel level);
  // Replaces the output (stderr by default); an empty sink restores it. The sink also
  // receives lines while output is off, so tests can check what would have been logged.
  static void SetSink(Sink sink);
};

// Collects log lines while alive; for tests that check what was reported.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return _lines; }
  // Lines at error level only.
  std::vector<std::string> Errors() const;
  bool Contains(std::string_view fragment) const;
  void Clear() {
    _lines.clear();
    _levels.clear();
  }

 private:
  std::vector<std::string> _lines;
  std::vector<LogLevel> _levels;
};

}  // namespace engine
