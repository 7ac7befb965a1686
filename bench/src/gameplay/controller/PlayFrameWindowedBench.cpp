// Frames of the same 150-object level in play with rendering, in a hidden 540 x 960 window
// with an OpenGL 3.3 context (under Xvfb: Mesa's llvmpipe), vsync off, so a frame's cost is
// the raw cost of the world step (the renderer draws in it) and the present. Results and how
// to rerun them: bench/README.md.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>

#include "bench/src/gameplay/controller/FrameTimes.h"
#include "bench/src/gameplay/controller/PhysicsClock.h"
#include "bench/src/gameplay/controller/PlayLevelRig.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

namespace play_bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Width = 540;
constexpr int Height = 960;
constexpr int TapEvery = 30;
constexpr int EmptyFrames = 300;
constexpr float FrameTime = 1.0f / 60.0f;

int64_t ProcessCpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::unique_ptr<engine::Window> OpenWindow() {
  engine::WindowOptions options;
  options.Hidden = true;
  options.VSync = false;
  options.Resizable = false;
  options.Width = Width;
  options.Height = Height;
  auto w = engine::Window::Create(options);
  return w ? std::move(w.Value()) : nullptr;
}

// The times of one windowed frame: events pumped, the world stepped (drawn), presented.
struct Frame {
  FrameTimes Wall, MainCpu, ProcessCpu;

  void Run(engine::Window& window, engine::World& world) {
    const auto w0 = Clock::now();
    const int64_t c0 = ThreadCpuNanos();
    const int64_t p0 = ProcessCpuNanos();
    window.PumpEvents(world);
    world.Step(FrameTime);
    window.Present();
    Wall.Add(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - w0).count());
    MainCpu.Add(ThreadCpuNanos() - c0);
    ProcessCpu.Add(ProcessCpuNanos() - p0);
  }
  void Report(benchmark::State& state, const std::string& prefix) const {
    Wall.Report(state, prefix + "_wall");
    state.counters[prefix + "_cpu_p50_us"] = MainCpu.QuantileMicros(0.5);
    state.counters[prefix + "_proc_cpu_p50_us"] = ProcessCpu.QuantileMicros(0.5);
  }
};

// One iteration is one frame of play on the settled pile, drawn and presented, a tap every
// TapEvery frames (its choice of object outside the timing); the first second after the
// objects are placed is reported apart as settle_*. Before the level is built the
// same window and renderer run EmptyFrames empty frames (nothing in the world: the clear
// and the present), reported beside it as empty_*; the level's frames are level_*. Wall
// time is what a player waits; *_cpu_p50_us is the main thread's CPU time and
// *_proc_cpu_p50_us that of every thread (llvmpipe rasterises on threads of its own).
void BM_PlayLevel150FrameWindowed(benchmark::State& state) {
  auto window = OpenWindow();
  if (!window) {
    state.SkipWithError("no OpenGL 3.3 context (run under Xvfb: see bench/README.md)");
    return;
  }
  {
    engine::World world;
    window->PumpEvents(world);
    auto& renderer = world.System<engine::Renderer>();
    if (!renderer.InitGraphics()) {
      state.SkipWithError("renderer did not start");
      return;
    }
    Frame empty;
    for (int i = 0; i < 30; ++i) empty.Run(*window, world);
    empty = {};
    for (int i = 0; i < EmptyFrames; ++i) empty.Run(*window, world);

    {
      PlayLevelRig rig(world, Width, Height);
      if (!rig.Ready()) {
        state.SkipWithError("the play controller could not be set up");
        renderer.ShutdownGraphics();
        return;
      }
      Frame loading, settle;
      rig.Load();
      for (int i = 0; i < 120 && !rig.Placed(); ++i) loading.Run(*window, world);
      for (int i = 0; i < 60; ++i) settle.Run(*window, world);
      for (int i = 0; i < 600 && !rig.PileAsleep(); ++i) loading.Run(*window, world);
      Frame level;
      int frame = 0, reloads = 0, kept = 0, whole = 0;
      double drawnShare = 0;
      for (auto _ : state) {
        if (rig.controller->IsOver() || !rig.PickNext(frame, TapEvery)) {
          state.PauseTiming();
          ++reloads;
          rig.Load();
          for (int i = 0; i < 600 && (!rig.AllPlaced() || !rig.PileAsleep()); ++i)
            world.Step(FrameTime);
          state.ResumeTiming();
        }
        level.Run(*window, world);
        if (!renderer.LastFrameStats().SceneDrawn) ++kept;
        if (renderer.LastFrameStats().RegionShare >= 1) ++whole;
        drawnShare += renderer.LastFrameStats().RegionShare;
        ++frame;
      }
      // Reading the frame back waits for the rasteriser, so the last frames count in full.
      benchmark::DoNotOptimize(renderer.ReadScreen());
      empty.Report(state, "empty");
      level.Report(state, "level");
      settle.Report(state, "settle");
      state.counters["draw_calls"] = renderer.LastFrameStats().DrawCalls;
      state.counters["triangles"] = renderer.LastFrameStats().Triangles;
      state.counters["taps"] = rig.taps;
      state.counters["reloads"] = reloads;
      // Frames of play that showed the last frame's scene again (nothing in it changed).
      state.counters["level_scene_kept_share"] = frame > 0 ? static_cast<double>(kept) / frame : 0;
      // Frames of play that drew the scene whole, and the mean share of the scene's pixels
      // a frame drew again (1: every frame whole).
      state.counters["level_scene_whole_share"] =
          frame > 0 ? static_cast<double>(whole) / frame : 0;
      state.counters["level_scene_drawn_share"] = frame > 0 ? drawnShare / frame : 0;
    }
    renderer.ShutdownGraphics();
  }
}
BENCHMARK(BM_PlayLevel150FrameWindowed)
    ->Iterations(1200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace play_bench
