#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {
class World;
}

namespace Game {

// One step of a scripted play.
struct ScriptStep {
  enum class Kind { Wait, Down, Move, Up, Screenshot } Type = Kind::Wait;
  double Seconds = 0;        // Wait: frame time to let pass
  bool AtObject = false;     // Down/Move/Up: at ObjectName's screen point instead of Point
  engine::Vector2 Point{0};  // screen pixels, origin bottom-left
  std::string ObjectName;
  std::string File;  // Screenshot
};

// Scripted play from a JSON array of steps:
//   {"wait": seconds}, {"down": [x, y]}, {"move": [x, y]}, {"up": [x, y]} (screen pixels,
//   origin bottom-left), {"down": "ObjectName"} (the object's position through the main
//   camera), {"screenshot": "file.png"}.
// The program calls Advance() before every frame; touches it injects take effect in that
// frame. A step that cannot run (an unknown object, no main camera) is logged, counted in
// Failures() and skipped.
class PlayScript {
 public:
  static engine::Result<PlayScript> Parse(std::string_view text, std::string_view name);
  // Reads a script file: a regular file of at most MaxFileBytes.
  static engine::Result<PlayScript> Load(const std::string& path);
  static constexpr size_t MaxFileBytes = 1024 * 1024;

  using ScreenshotFn = std::function<bool(const std::string& file)>;
  // Runs every step that is due, given the frame time the coming frame will have.
  void Advance(engine::World& world, float frameTime, const ScreenshotFn& screenshot);
  bool Finished() const { return _next >= _steps.size(); }
  int Failures() const { return _failures; }
  const std::vector<ScriptStep>& Steps() const { return _steps; }

 private:
  std::string _name;
  std::vector<ScriptStep> _steps;
  size_t _next = 0;
  // Seconds left of the current wait; empty until it starts. A separate "started" state,
  // because a wait counted down in float steps may end a hair below zero.
  std::optional<double> _waitLeft;
  int _failures = 0;
};

}  // namespace Game
