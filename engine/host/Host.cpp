#include "engine/host/Host.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <thread>

#include "engine/host/HostClock.h"
#include "engine/host/HostWindow.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// A minimised window shows nothing and has no vsync to wait on.
constexpr std::chrono::milliseconds kMinimizedWait{50};
// Less than any real difference between a frame and its steps, more than float rounding.
constexpr std::chrono::microseconds kStepRounding{1};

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
  _clock = _options.Clock ? _options.Clock : &HostClock::Real();
}

Host::~Host() {
  if (_options.QuitOnSignal && --gSignalHosts == 0) {
    std::signal(SIGINT, gPreviousInterrupt == SIG_ERR ? SIG_DFL : gPreviousInterrupt);
    std::signal(SIGTERM, gPreviousTerminate == SIG_ERR ? SIG_DFL : gPreviousTerminate);
  }
}

Host::Duration Host::StepDuration() const {
  auto step = std::chrono::duration_cast<Duration>(
      std::chrono::duration<double>(static_cast<double>(_options.FrameTime)));
  return std::max(step, Duration(1));
}

Host::Duration Host::FramePeriod() const {
  const Duration step = StepDuration();
  const int rate = _world.GetTime().TargetFrameRate;
  if (rate <= 0) return step;
  const Duration period = std::chrono::duration_cast<Duration>(
      std::chrono::duration<double>(1.0 / static_cast<double>(rate)));
  // Only a pass that steps draws, so passes faster than the steps would show nothing new.
  return std::max(period, step);
}

int Host::DueSteps() {
  const Duration step = StepDuration();
  const Duration now = _clock->Now();
  if (!_started) {
    // The first pass steps at once; there is no earlier pass to measure from.
    _started = true;
    _owed = step;
    _origin = now;
  } else {
    _owed += std::max(now - _last, Duration::zero());
  }
  _last = now;
  // A frame of a low target rate holds several steps; the pass catches up those plus the
  // allowance of a frame of one step (a slow display, a late vsync).
  const int64_t stepsPerFrame = (FramePeriod() + step - Duration(1)) / step;
  const int64_t catchUp = std::max(_options.MaxStepsPerFrame, 1) + stepsPerFrame - 1;
  int64_t due = _owed / step;
  // More than that is a stall (a dragged window, a breakpoint, a busy machine): the pass
  // runs one step and the time is dropped, so the game never fast-forwards after it and a
  // slow step can never make the next pass owe more steps than the last.
  if (due > catchUp) due = 1;
  _owed -= due * step;
  // Only the part of a step already begun is kept.
  if (_owed >= step) _owed %= step;
  return static_cast<int>(due);
}

Host::Duration Host::NextPassDue() const {
  const Duration period = FramePeriod();
  const Duration due = _origin + ((_last - _origin) / period + 1) * period;
  // The step is a float number of seconds, so a frame of whole steps (two at 30) can be a
  // few nanoseconds longer than the rate's period: waking exactly on the grid would find the
  // frame's last step not quite due and run one step short. Wake on that step instead.
  const Duration step = StepDuration();
  const Duration stepsFrom = _last - _owed;
  const Duration nextStep = stepsFrom + ((due - stepsFrom + step - Duration(1)) / step) * step;
  return nextStep - due < kStepRounding ? nextStep : due;
}

bool Host::Step(const BeforeFrame& before, const AfterFrame& after, bool limited, bool render) {
  if (limited && _options.FrameLimit > 0 && static_cast<int64_t>(_frames) >= _options.FrameLimit)
    return false;
  if (before && !before(_options.FrameTime)) return false;
  _world.Step(_options.FrameTime, render);
  ++_frames;
  if (after) after();
  return true;
}

bool Host::Frame(const BeforeFrame& before, const AfterFrame& after, bool limited) {
  if (_options.QuitOnSignal && gSignalled) {
    _world.Quit();
    return false;
  }
  if (!_window) return Step(before, after, limited);

  _window->PumpEvents(_world);
  if (_world.QuitRequested()) return false;
  if (_window->Minimized() || (_options.PauseWithoutFocus && !_window->Focused())) {
    // A minimised window, or one the player has left for another, is the desktop's
    // background: the world (and with it the level's countdown) stands still until it is
    // back, and the time spent away is never caught up: the pass after the return starts
    // the pacing afresh with one step.
    _started = false;
    _clock->Sleep(kMinimizedWait);
    return true;
  }
  const int due = DueSteps();
  bool carryOn = true;
  int ran = 0;
  for (int i = 0; i < due; ++i) {
    // Only the last step of the pass is presented, so only it is drawn: drawing the others
    // would make a slow frame slower and the next pass owe more steps.
    if (!Step(before, after, limited, i == due - 1)) {
      carryOn = false;
      break;
    }
    ++ran;
    if (_world.QuitRequested()) break;
  }
  // Only a pass that stepped has drawn a new frame; presenting otherwise would show a
  // back buffer nothing was drawn into.
  if (ran > 0) _window->Present();
  if (!carryOn || _world.QuitRequested()) return carryOn;
  // The last frame of a limited run is on screen: nothing is left to wait for.
  if (limited && _options.FrameLimit > 0 && static_cast<int64_t>(_frames) >= _options.FrameLimit)
    return false;
  // Sleep until the next pass is due: nothing when the present waited for a vsync at the
  // target rate, most of the frame when it came back at once (vsync off, unavailable or
  // ignored) or the display is faster. Passes are due on a fixed grid from the first one,
  // so a late pass does not push the later ones back; at one frame per step the grid is
  // the steps' own.
  const Duration untilDue = NextPassDue() - _clock->Now();
  if (untilDue > Duration::zero()) _clock->Sleep(untilDue);
  return true;
}

void Host::Run(const BeforeFrame& before, const AfterFrame& after) {
  while (!_world.QuitRequested()) {
    if (_options.FrameLimit > 0 && static_cast<int64_t>(_frames) >= _options.FrameLimit) break;
    if (!Frame(before, after, true)) break;
  }
}

bool Host::RunFrame() {
  Frame({}, {}, false);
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
