#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

class World;
class HostWindow;

// How a Host runs its frames.
struct HostOptions {
  // Frames Run() runs at most; 0: no limit.
  int64_t FrameLimit = 0;
  // Frame time of a headless host, and of a windowed host's first frame.
  float FrameTime = 1.0f / 60.0f;
  // A windowed host counts longer frames (a breakpoint, a dragged window) as this long.
  float MaxFrameTime = 0.25f;
  // SIGINT and SIGTERM ask the world to quit at the start of the next frame; for programs,
  // so Ctrl+C quits through World::Quit and saves. The host installs the handlers for its
  // lifetime and puts the earlier ones back when it dies.
  bool QuitOnSignal = false;
};

// The one loop that drives a world, windowed or headless. Headless (no window): each frame
// steps the world with a fixed frame time, as fast as the machine allows; tests, bots,
// tools and `--headless` runs use it, with no SDL window anywhere. Windowed: each frame
// pumps the window's events, steps the world with the real time since the last frame
// (capped at MaxFrameTime; the renderer draws inside the step) and presents; vsync paces
// it.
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

  // Runs one frame; false once the world has asked to quit. Windowed, a quit that arrives
  // with the frame's events stops the frame before its step; headless, the frame always
  // steps.
  bool RunFrame();
  void RunFrames(int count);
  // Runs whole frames of FrameTime() until at least `seconds` of frame time have passed.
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
  uint64_t FramesRun() const { return _frames; }

 private:
  // One frame; false when it did not step (a quit came first, or `before` declined).
  bool Frame(const BeforeFrame& before);

  World& _world;
  HostWindow* _window = nullptr;
  HostOptions _options;
  std::chrono::steady_clock::time_point _last;
  uint64_t _frames = 0;
};

}  // namespace engine
