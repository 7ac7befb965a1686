// Frames of a 150-object level in play, headless: physics, the play controller, the play
// screen's canvas layout and the running effects (collect bursts, flying stars), one step of
// 1/60 s per frame on the headless host. The goal is at most 1 ms of CPU per frame on one
// core. Results and how to rerun them: bench/README.md.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/src/gameplay/controller/FrameTimes.h"
#include "bench/src/gameplay/controller/PhysicsClock.h"
#include "bench/src/gameplay/controller/PlayLevelRig.h"
#include "engine/host/Host.h"
#include "engine/scene/World.h"

namespace play_bench {
namespace {

using Clock = std::chrono::steady_clock;

// Frames between two taps: two picks a second, so a group is collected about every 1.5 s
// and collect bursts and stars are nearly always running.
constexpr int TapEvery = 30;
// The pile is given up to this many frames to fall asleep before play starts.
constexpr int SettleLimit = 600;

int64_t Nanos(Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// Loads the level and runs frames until its objects are placed and the pile sleeps (at most
// SettleLimit frames after placing); the frames from placing until then.
int LoadAndSettle(engine::Host& host, PlayLevelRig& rig) {
  rig.Load();
  int frames = 0;
  while (!rig.Placed() && frames < 120) {
    host.RunFrame();
    ++frames;
  }
  const int placedAt = frames;
  while (!rig.PileAsleep() && frames - placedAt < SettleLimit) {
    host.RunFrame();
    ++frames;
  }
  return frames - placedAt;
}

// Objects still in play: on the board and in the holder.
size_t InPlay(const PlayLevelRig& rig) {
  return rig.controller->Board()->ObjectCount() +
         rig.controller->Holder()->GetHolderObjects().size();
}

// One iteration is one frame of play on the settled pile, a tap every TapEvery frames. The
// taps' choice of object runs outside the timing. A level that ends (won or lost) is loaded
// again and settled outside the timing too. Counters: the main thread's CPU time per frame
// (cpu_*), wall time (wall_*), physics' CPU time (physics_*), the rest (nonphysics_*) and
// physics' share of the CPU time,
// groups collected, the most effects running at once, the level's pile as play began and
// the scene objects in the world (templates, pools and screens among them).
void BM_PlayLevel150Frame(benchmark::State& state) {
  engine::World world;
  engine::Host host(world);
  PlayLevelRig rig(world, 540, 960);
  if (!rig.Ready()) {
    state.SkipWithError("the play controller could not be set up (catalogue, templates, screens)");
    return;
  }
  const int settleFrames = LoadAndSettle(host, rig);
  const auto awakeAtStart = world.System<engine::PhysicsWorld>().AwakeBodyCount();

  FrameTimes cpu, wall, physics, game;
  int frame = 0, reloads = 0;
  size_t collected = 0;
  size_t peakEffects = 0;
  size_t inPlay = InPlay(rig);
  for (auto _ : state) {
    if (frame % TapEvery == 0 || rig.controller->IsOver()) {
      state.PauseTiming();
      // Nothing in sight to tap is as much the end of the level as a win or a loss.
      const bool ended = rig.controller->IsOver() || !rig.PickNext(frame, TapEvery);
      if (ended) {
        ++reloads;
        LoadAndSettle(host, rig);
        inPlay = InPlay(rig);
      }
      state.ResumeTiming();
    } else {
      rig.PickNext(frame, TapEvery);
    }
    const int64_t c0 = ThreadCpuNanos();
    const auto w0 = Clock::now();
    host.RunFrame();
    wall.Add(Nanos(Clock::now() - w0));
    cpu.Add(ThreadCpuNanos() - c0);
    physics.Add(rig.PhysicsNanosLastFrame());
    game.Add(cpu.Last() - physics.Last());
    ++frame;
    const size_t now = InPlay(rig);
    if (now < inPlay) collected += inPlay - now;
    inPlay = now;
    peakEffects = std::max(peakEffects, rig.controller->Effects()->RunningEffects());
  }
  cpu.Report(state, "cpu");
  wall.Report(state, "wall");
  physics.Report(state, "physics");
  game.Report(state, "nonphysics");
  state.counters["physics_share"] =
      cpu.Sum() > 0 ? static_cast<double>(physics.Sum()) / static_cast<double>(cpu.Sum()) : 0;
  state.counters["groups"] = static_cast<double>(collected / 3);
  state.counters["taps"] = rig.taps;
  state.counters["peak_effects"] = static_cast<double>(peakEffects);
  state.counters["reloads"] = reloads;
  state.counters["settle_frames"] = settleFrames;
  state.counters["awake_at_start"] = static_cast<double>(awakeAtStart);
  state.counters["world_objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_PlayLevel150Frame)->Iterations(3600)->Unit(benchmark::kMicrosecond);

// One iteration is one load: LoadLevel, the 0.2 s until the objects are placed (150 of them
// dropped over the board), and the first second of the falling pile. Counters: the CPU time
// of the frame that places the objects (place_cpu_us), the settling second's frames
// (settle_cpu_* and settle_wall_*, the placing frame not among them), physics' share of that
// second, and the frames the pile took to fall asleep after placing.
void BM_PlayLevel150LoadAndSettleSecond(benchmark::State& state) {
  engine::World world;
  engine::Host host(world);
  PlayLevelRig rig(world, 540, 960);
  if (!rig.Ready()) {
    state.SkipWithError("the play controller could not be set up (catalogue, templates, screens)");
    return;
  }
  FrameTimes place, cpu, wall, physics;
  FrameTimes asleepAfter;
  for (auto _ : state) {
    rig.Load();
    int64_t placeCpu = 0;
    for (int i = 0; i < 120 && !rig.Placed(); ++i) {
      const int64_t c0 = ThreadCpuNanos();
      host.RunFrame();
      placeCpu = ThreadCpuNanos() - c0;
    }
    place.Add(placeCpu);
    for (int i = 0; i < 60; ++i) {
      const int64_t c0 = ThreadCpuNanos();
      const auto w0 = Clock::now();
      host.RunFrame();
      wall.Add(Nanos(Clock::now() - w0));
      cpu.Add(ThreadCpuNanos() - c0);
      physics.Add(rig.PhysicsNanosLastFrame());
    }
    state.PauseTiming();
    int more = 0;
    while (!rig.PileAsleep() && more < SettleLimit) {
      host.RunFrame();
      ++more;
    }
    asleepAfter.Add((60 + more) * int64_t{1000});
    state.ResumeTiming();
  }
  state.counters["place_cpu_us"] = place.QuantileMicros(0.5);
  cpu.Report(state, "settle_cpu");
  wall.Report(state, "settle_wall");
  state.counters["settle_cpu_total_ms"] =
      static_cast<double>(cpu.Sum()) / 1e6 /
      static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["physics_share"] =
      cpu.Sum() > 0 ? static_cast<double>(physics.Sum()) / static_cast<double>(cpu.Sum()) : 0;
  // Frames (median of the loads) from placing until every board object sleeps, at most
  // 60 + SettleLimit.
  state.counters["frames_to_sleep"] = asleepAfter.QuantileMicros(0.5);
}
BENCHMARK(BM_PlayLevel150LoadAndSettleSecond)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace play_bench
