#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class World;
class Window;

// Drives a world in real time in a window: each frame pumps the window's events, steps
// the world with the real time since the last frame (the renderer draws inside the step)
// and presents; vsync paces it. Made by the program after the window and the renderer;
// it runs on the main thread until the world asks to quit or the frame budget is spent.
class WindowedRunner {
 public:
  WindowedRunner(World& world, Window& window);

  // Runs one frame; false once the world has asked to quit.
  bool RunFrame();
  // Runs until quit, or until `maxFrames` frames ran when it is positive. `afterFrame`
  // (may be empty) runs after each presented frame; returning false stops the loop.
  void Run(int64_t maxFrames = 0, const std::function<bool()>& afterFrame = {});

  uint64_t FramesRun() const { return _frames; }
  // Frames longer than this (a breakpoint, a dragged window) count as this long.
  float MaxFrameTime = 0.25f;

 private:
  World& _world;
  Window& _window;
  std::chrono::steady_clock::time_point _last;
  uint64_t _frames = 0;
};

}  // namespace engine
