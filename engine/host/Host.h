#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class World;
class HostWindow;
class HostClock;

// How a Host runs its frames.
struct HostOptions {
  // Frames Run() runs at most; 0: no limit.
  int64_t FrameLimit = 0;
  // The fixed step the world advances by, headless and windowed.
  float FrameTime = 1.0f / 60.0f;
  // A windowed pass catches up at most this many steps of real time (a 30 Hz display owes
  // two a pass, 15 Hz four), plus the extra steps of a frame of a low target frame rate. A
  // pass that owes more is a stall (a breakpoint, a dragged window, a busy machine): it runs
  // a single step and the rest of the time is dropped, never caught up, so game time moves
  // at most one step in that frame.
  int MaxStepsPerFrame = 4;
  // The real time and sleep of a windowed host; null: the steady clock and a thread sleep.
  // Tests hand in a simulated clock. Headless hosts never read it.
  HostClock* Clock = nullptr;
  // SIGINT and SIGTERM ask the world to quit at the start of the next frame; for programs,
  // so Ctrl+C quits through World::Quit and saves. The host installs the handlers for its
  // lifetime and puts the earlier ones back when it dies.
  bool QuitOnSignal = false;
  // Windowed: the world stands still while the window has lost the focus, as while it is
  // minimised (a player who went to another window). Runs driven by a script or a frame
  // count turn it off: their timing must not hang on which window an X server (Xvfb
  // without a window manager, shared by parallel runs) happens to focus.
  bool PauseWithoutFocus = true;
};

// The one loop that drives a world, windowed or headless. The world always advances in
// steps of FrameTime (1/60 s). Headless (no window): each pass of the loop is one step, as
// fast as the machine allows; tests, bots, tools and `--headless` runs use it, with no SDL
// window anywhere. Windowed: each pass pumps the window's events, runs as many steps as the
// real time since the last pass holds (at most MaxStepsPerFrame; after a stall, one; the
// renderer draws the last of them), presents it once, and then sleeps until the next step is
// due. A display that waits for vsync at 60 Hz leaves nothing to sleep; without vsync, with
// a driver that ignores it, or on a faster display, the sleep holds the loop at about 60
// passes a second instead of spinning a core. While the window is minimised or has lost the
// focus (unless PauseWithoutFocus is off) the world does not step at all (game time stands
// still) and the loop waits 50 ms a pass. The world's
// target frame rate (TimeState::TargetFrameRate, which the game sets) paces the passes
// instead when given: at 30, each pass runs two steps and the loop shows 30 frames a second.
//
// Made by the program (or a test fixture) on the main thread after the world, and, when
// windowed, after the window and the renderer; it must die before both. It never owns
// them.
class Host {
 public:
  // Runs before a frame's step with the frame time the step will use; returning false
  // stops Run() without running that frame.
  using BeforeFrame = std::function<bool(float frameTime)>;
  // Runs after every frame's step.
  using AfterFrame = std::function<void()>;

  explicit Host(World& world, HostOptions options = {});
  Host(World& world, HostWindow& window, HostOptions options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  bool Headless() const { return _window == nullptr; }

  // Runs frames until the world has asked to quit, FrameLimit frames have run or `before`
  // declines one. Either callback may be empty.
  void Run(const BeforeFrame& before = {}, const AfterFrame& after = {});

  // Runs one pass of the loop (headless: one step; windowed: the steps that are due, then
  // the present and the pacing sleep); false once the world has asked to quit. Windowed, a
  // quit that arrives with the pass's events stops it before its steps; headless, the pass
  // always steps.
  bool RunFrame();
  void RunFrames(int count);
  // Runs whole steps of FrameTime() until at least `seconds` of frame time have passed
  // (headless; windowed it runs as many passes of the loop).
  void RunSeconds(float seconds);
  // Runs frames until `done` holds (tested after each frame) or `maxFrames` ran; true when
  // `done` held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000);
  // Like RunUntil, for work that finishes on other threads (file loads, web requests):
  // frames are paced about a millisecond apart and the bound is real time, so a fast
  // machine cannot run out of frames before the worker is done.
  bool RunUntilWithin(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  float FrameTime() const { return _options.FrameTime; }
  void SetFrameTime(float frameTime) { _options.FrameTime = frameTime; }
  const HostOptions& Options() const { return _options; }
  // Steps of the world run so far.
  uint64_t FramesRun() const { return _frames; }

 private:
  using Duration = std::chrono::nanoseconds;

  // One pass of the loop; false when Run must stop (a quit, `before` declined, the limit).
  bool Frame(const BeforeFrame& before, const AfterFrame& after, bool limited);
  // One step of the world with the callbacks around it; false when it did not run.
  bool Step(const BeforeFrame& before, const AfterFrame& after, bool limited, bool render = true);
  // Windowed: the number of steps the real time since the last pass holds, up to the
  // catch-up; one after a stall.
  int DueSteps();
  Duration StepDuration() const;
  // Windowed: the time between passes the world's target frame rate asks for; a step when
  // it asks for none, and never less than a step.
  Duration FramePeriod() const;
  // Windowed: when the pass after the one that started at _last is due.
  Duration NextPassDue() const;

  World& _world;
  HostWindow* _window = nullptr;
  HostClock* _clock = nullptr;
  HostOptions _options;
  // Windowed: when the last pass measured the time, and the real time not yet stepped.
  Duration _last{};
  Duration _owed{};
  // When the first pass started: passes are due on a grid of FramePeriod() from it.
  Duration _origin{};
  bool _started = false;
  uint64_t _frames = 0;
};

}  // namespace engine
