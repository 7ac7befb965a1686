#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class World;

// Drives a world without a window: a fixed frame time, as fast as the machine allows.
// Tests, bots and tools use it; the windowed runner drives the same World::Step with real
// frame times instead.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(World& world, float frameTime = 1.0f / 60.0f);

  void RunFrame();
  void RunFrames(int count);
  // Runs whole frames until at least `seconds` of frame time have passed.
  void RunSeconds(float seconds);
  // Runs frames until `done` holds (tested after each frame) or `maxFrames` ran; true when
  // `done` held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000);
  // Like RunUntil, for work that finishes on other threads (file loads, web requests):
  // frames are paced about a millisecond apart and the bound is real time, so a fast
  // machine cannot run out of frames before the worker is done.
  bool RunUntilWithin(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  float FrameTime() const { return _frameTime; }
  void SetFrameTime(float frameTime) { _frameTime = frameTime; }
  uint64_t FramesRun() const { return _frames; }

 private:
  World& _world;
  float _frameTime;
  uint64_t _frames = 0;
};

}  // namespace engine
