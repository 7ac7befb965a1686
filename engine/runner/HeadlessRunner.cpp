/*
 * Steps a world by a fixed frame time, bounded by a frame count, simulated seconds or real time.
 * Everything goes through RunFrame, which keeps the frame count.
 */
#include "engine/runner/HeadlessRunner.h"

#include <cmath>
#include <thread>

#include "engine/scene/World.h"

namespace engine {

HeadlessRunner::HeadlessRunner(World& world, float frameTime)
    : _world(world), _frameTime(frameTime) {}

void HeadlessRunner::RunFrame() {
  _world.Step(_frameTime);
  ++_frames;
}

void HeadlessRunner::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

// At 1/60 s per frame, 0.5 s gives 30 frames; zero or negative seconds give none.
void HeadlessRunner::RunSeconds(float seconds) {
  if (_frameTime <= 0) return;
  // A tiny tolerance keeps 0.5 s at 1/60 s from becoming 31 frames through rounding.
  int frames = static_cast<int>(std::ceil(seconds / _frameTime - 1e-4));
  RunFrames(frames);
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, int maxFrames) {
  // With maxFrames at 0, `done` is never tested and the result is false.
  for (int i = 0; i < maxFrames; ++i) {
    RunFrame();
    if (done()) return true;
  }
  return false;
}

bool HeadlessRunner::RunUntilWithin(const std::function<bool()>& done,
                                    std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The loop tests time last, so even a zero timeout runs one frame.
  do {
    RunFrame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace engine
