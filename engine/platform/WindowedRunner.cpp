/*
 * Paces a world by the steady clock: each frame pumps events, steps the world by the time passed
 * and presents, in that order, so input reaches the step of the same frame.
 */
#include "engine/platform/WindowedRunner.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/Window.h"
#include "engine/scene/World.h"

namespace engine {

WindowedRunner::WindowedRunner(World& world, Window& window) : _world(world), _window(window) {}

bool WindowedRunner::RunFrame() {
  _window.PumpEvents(_world);
  if (_world.QuitRequested()) return false;
  auto now = std::chrono::steady_clock::now();
  // The first frame has no earlier time to measure from, so it counts as a sixtieth of a second.
  float dt = _frames == 0 ? 1.0f / 60.0f : std::chrono::duration<float>(now - _last).count();
  _last = now;
  _world.Step(std::clamp(dt, 0.0f, MaxFrameTime));
  _window.Present();
  ++_frames;
  // A minimised window has no vsync to wait on; don't spin the processor.
  if (_window.Minimized()) SDL_Delay(50);
  // A quit asked for during the step still lets that frame be presented and counted.
  return !_world.QuitRequested();
}

void WindowedRunner::Run(int64_t maxFrames, const std::function<bool()>& afterFrame) {
  while (maxFrames <= 0 || static_cast<int64_t>(_frames) < maxFrames) {
    if (!RunFrame()) break;
    if (afterFrame && !afterFrame()) break;
  }
}

}  // namespace engine
