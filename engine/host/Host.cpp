#include "engine/host/Host.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <thread>

#include "engine/host/HostWindow.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

volatile std::sig_atomic_t gSignalled = 0;
// Hosts that quit on signals, and the handlers that were there before the first of them.
int gSignalHosts = 0;
void (*gPreviousInterrupt)(int) = SIG_DFL;
void (*gPreviousTerminate)(int) = SIG_DFL;

void OnSignal(int) {
  gSignalled = 1;
}

}  // namespace

Host::Host(World& world, HostOptions options) : _world(world), _options(options) {
  if (_options.QuitOnSignal && gSignalHosts++ == 0) {
    gSignalled = 0;
    gPreviousInterrupt = std::signal(SIGINT, OnSignal);
    gPreviousTerminate = std::signal(SIGTERM, OnSignal);
  }
}

Host::Host(World& world, HostWindow& window, HostOptions options) : Host(world, options) {
  _window = &window;
}

Host::~Host() {
  if (_options.QuitOnSignal && --gSignalHosts == 0) {
    std::signal(SIGINT, gPreviousInterrupt == SIG_ERR ? SIG_DFL : gPreviousInterrupt);
    std::signal(SIGTERM, gPreviousTerminate == SIG_ERR ? SIG_DFL : gPreviousTerminate);
  }
}

bool Host::Frame(const BeforeFrame& before) {
  if (_options.QuitOnSignal && gSignalled) {
    _world.Quit();
    return false;
  }
  float frameTime = _options.FrameTime;
  if (_window) {
    _window->PumpEvents(_world);
    if (_world.QuitRequested()) return false;
    auto now = std::chrono::steady_clock::now();
    if (_frames > 0) frameTime = std::chrono::duration<float>(now - _last).count();
    _last = now;
    frameTime = std::clamp(frameTime, 0.0f, _options.MaxFrameTime);
  }
  if (before && !before(frameTime)) return false;
  _world.Step(frameTime);
  ++_frames;
  if (_window) {
    _window->Present();
    // A minimised window has no vsync to wait on; don't spin the processor.
    if (_window->Minimized()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void Host::Run(const BeforeFrame& before, const AfterFrame& after) {
  while (!_world.QuitRequested()) {
    if (_options.FrameLimit > 0 && static_cast<int64_t>(_frames) >= _options.FrameLimit) break;
    if (!Frame(before)) break;
    if (after) after();
  }
}

bool Host::RunFrame() {
  Frame({});
  return !_world.QuitRequested();
}

void Host::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

void Host::RunSeconds(float seconds) {
  if (FrameTime() <= 0) return;
  // A tiny tolerance keeps 0.5 s at 1/60 s from becoming 31 frames through rounding.
  int frames = static_cast<int>(std::ceil(seconds / FrameTime() - 1e-4));
  RunFrames(frames);
}

bool Host::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    RunFrame();
    if (done()) return true;
  }
  return false;
}

bool Host::RunUntilWithin(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  do {
    RunFrame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace engine
