// Frames of a 150-object level in play, headless: physics, the play controller, the play
// screen's canvas layout and the running effects (collect bursts, flying stars), one step of
// 1/60 s per frame on the headless host. The goal is at most 1 ms of CPU per frame on one
// core. Results and how to rerun them: bench/README.md.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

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

// The drop as the game makes it (argument 1), or as it was made before it was spread over
// frames and points (0: every object on the load step's frame, at the point drawn for it).
void ChooseDrop(benchmark::State& state, PlayLevelRig& rig) {
  if (state.range(0) == 0) rig.controller->SetDropSettings({0, 0.0f, 0});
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
  while ((!rig.AllPlaced() || !rig.PileAsleep()) && frames - placedAt < SettleLimit) {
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
  ChooseDrop(state, rig);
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
BENCHMARK(BM_PlayLevel150Frame)
    ->ArgName("spread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3600)
    ->Unit(benchmark::kMicrosecond);

// What one load costs, frame by frame: the LoadLevel call together with the frame it is
// made in, the frames of the 0.2 s wait, the frame the load step runs in (the level's first
// frame) and `dropFrames` frames after it. Then, untimed, frames until every object of the
// level is listed and the pile sleeps (at most SettleLimit more), and how many objects lie
// outside the walls.
struct LoadFrames {
  int64_t LoadCall = 0;       // the LoadLevel call alone
  int64_t CallFrame = 0;      // the call and the frame after it
  int64_t LoadStepFrame = 0;  // the frame the load step runs in
  std::vector<int64_t> Wait;  // frames of the wait between the two
  std::vector<int64_t> Drop;  // the frames after the load step's
  std::vector<int64_t> DropPhysics;
  int FramesToRest = 0;  // from the load step until all listed and asleep
  int PourFrames = 0;    // from the load step until every object has come
  int Outside = 0;
};

LoadFrames MeasureLoad(engine::Host& host, PlayLevelRig& rig, int dropFrames) {
  LoadFrames out;
  const int stepsBefore = rig.loadSteps;
  int64_t c0 = ThreadCpuNanos();
  rig.Load();
  out.LoadCall = ThreadCpuNanos() - c0;
  host.RunFrame();
  out.CallFrame = ThreadCpuNanos() - c0;
  for (int i = 0; i < 120 && rig.loadSteps == stepsBefore; ++i) {
    c0 = ThreadCpuNanos();
    host.RunFrame();
    const int64_t frame = ThreadCpuNanos() - c0;
    if (rig.loadSteps != stepsBefore)
      out.LoadStepFrame = frame;
    else
      out.Wait.push_back(frame);
  }
  for (int i = 0; i < dropFrames; ++i) {
    if (rig.controller->PendingDrops() > 0) out.PourFrames = i + 1;
    c0 = ThreadCpuNanos();
    host.RunFrame();
    out.Drop.push_back(ThreadCpuNanos() - c0);
    out.DropPhysics.push_back(rig.PhysicsNanosLastFrame());
  }
  int more = 0;
  while ((!rig.AllPlaced() || !rig.PileAsleep()) && more < SettleLimit) {
    if (rig.controller->PendingDrops() > 0) out.PourFrames = dropFrames + more + 1;
    host.RunFrame();
    ++more;
  }
  out.FramesToRest = dropFrames + more;
  return out;
}

// One iteration is one load of the 150-object level (5 loads; the first takes its objects
// from empty pools, as the first level of a run does): LoadLevel, the 0.2 s until the load
// step, the load step's frame and the first second after it, while the objects fall. The
// goals' figures: `load_us` (the LoadLevel call plus the load step's frame, median of the
// loads; `load_max_us` the worst), `drop_first_frame_us` (the first frame after the load
// step's, median; `_max` the worst load) and `drop_p90_us` (p90 of the second's frames, all
// loads pooled). Besides: the load step's frame alone (place_cpu_us), the second's frames
// (settle_cpu_*, settle_wall_*) and total, physics' share of it, the frames from the load
// step until every object is listed and asleep (frames_to_sleep, median), the frames from
// it until every object has come (pour_frames, the longest) and the objects left outside
// the walls after that (outside_box, all loads).
void BM_PlayLevel150LoadAndSettleSecond(benchmark::State& state) {
  engine::World world;
  engine::Host host(world);
  PlayLevelRig rig(world, 540, 960);
  if (!rig.Ready()) {
    state.SkipWithError("the play controller could not be set up (catalogue, templates, screens)");
    return;
  }
  ChooseDrop(state, rig);
  FrameTimes place, load, first, cpu, physics;
  FrameTimes asleepAfter, pour;
  int outside = 0;
  for (auto _ : state) {
    const LoadFrames f = MeasureLoad(host, rig, 60);
    place.Add(f.LoadStepFrame);
    load.Add(f.LoadCall + f.LoadStepFrame);
    first.Add(f.Drop.front());
    for (size_t i = 0; i < f.Drop.size(); ++i) {
      cpu.Add(f.Drop[i]);
      physics.Add(f.DropPhysics[i]);
    }
    asleepAfter.Add(f.FramesToRest * int64_t{1000});
    pour.Add(f.PourFrames * int64_t{1000});
    outside += f.Outside;
  }
  state.counters["pour_frames"] = pour.QuantileMicros(1.0);
  state.counters["load_us"] = load.QuantileMicros(0.5);
  state.counters["load_max_us"] = load.QuantileMicros(1.0);
  state.counters["drop_first_frame_us"] = first.QuantileMicros(0.5);
  state.counters["drop_first_frame_max_us"] = first.QuantileMicros(1.0);
  state.counters["drop_p90_us"] = cpu.QuantileMicros(0.9);
  state.counters["place_cpu_us"] = place.QuantileMicros(0.5);
  cpu.Report(state, "settle_cpu");
  state.counters["settle_cpu_total_ms"] =
      static_cast<double>(cpu.Sum()) / 1e6 /
      static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["physics_share"] =
      cpu.Sum() > 0 ? static_cast<double>(physics.Sum()) / static_cast<double>(cpu.Sum()) : 0;
  state.counters["frames_to_sleep"] = asleepAfter.QuantileMicros(0.5);
  state.counters["outside_box"] = outside;
}
BENCHMARK(BM_PlayLevel150LoadAndSettleSecond)
    ->ArgName("spread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// One iteration is one load of a level of 200 entries (600 objects, identifiers of the
// catalogue coming back), 3 loads, the first from empty pools: every frame from the one
// LoadLevel is called in (the call counted in it) through 10 s after the load step, by
// which time the pile has mostly come to rest. The
// goal's figure is `drop600_max_frame_us`, the worst of those frames over all loads; with it
// the frames' p50 / p90 / p99 (drop600_*), the LoadLevel call alone (load_call_max_us), the
// load step's frame (load_step_max_us), the frames until every object is listed and asleep
// (frames_to_sleep, median), the frames until every object has come (pour_frames, the
// longest) and the objects left outside the walls (outside_box).
void BM_PlayLevel600Drop(benchmark::State& state) {
  engine::World world;
  engine::Host host(world);
  PlayLevelRig rig(world, 540, 960, 200);
  if (!rig.Ready()) {
    state.SkipWithError("the play controller could not be set up (catalogue, templates, screens)");
    return;
  }
  ChooseDrop(state, rig);
  FrameTimes frames, call, loadStep, asleepAfter, pour;
  int outside = 0;
  for (auto _ : state) {
    const LoadFrames f = MeasureLoad(host, rig, 600);
    call.Add(f.LoadCall);
    loadStep.Add(f.LoadStepFrame);
    frames.Add(f.CallFrame);
    for (int64_t w : f.Wait) frames.Add(w);
    frames.Add(f.LoadStepFrame);
    for (int64_t d : f.Drop) frames.Add(d);
    asleepAfter.Add(f.FramesToRest * int64_t{1000});
    pour.Add(f.PourFrames * int64_t{1000});
    outside += f.Outside;
  }
  state.counters["pour_frames"] = pour.QuantileMicros(1.0);
  state.counters["drop600_max_frame_us"] = frames.QuantileMicros(1.0);
  frames.Report(state, "drop600");
  state.counters["load_call_max_us"] = call.QuantileMicros(1.0);
  state.counters["load_step_max_us"] = loadStep.QuantileMicros(1.0);
  state.counters["frames_to_sleep"] = asleepAfter.QuantileMicros(0.5);
  state.counters["outside_box"] = outside;
}
BENCHMARK(BM_PlayLevel600Drop)
    ->ArgName("spread")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace play_bench
