#include <benchmark/benchmark.h>

#include "engine/routine/RoutineOwner.h"
#include "engine/scene/World.h"

namespace {

engine::Routine EveryFrame(long* counter) {
  while (true) {
    ++*counter;
    co_await engine::NextFrame();
  }
}

engine::Routine LongWait() {
  co_await engine::Seconds(1e6f);
}

// One frame of a world whose routines all wait for the next frame and are resumed in it.
void BM_ResumeWaitingRoutines(benchmark::State& state) {
  engine::World world;
  engine::RoutineOwner owner(&world.Routines());
  long resumes = 0;
  for (int i = 0; i < state.range(0); ++i) owner.StartRoutine(EveryFrame(&resumes));
  world.Step(1.0f / 60);
  for (auto _ : state) world.Step(1.0f / 60);
  state.counters["routines"] = static_cast<double>(state.range(0));
  state.counters["resumes/frame"] = static_cast<double>(resumes) /
                                    static_cast<double>(state.iterations() + 1) /
                                    static_cast<double>(state.range(0));
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame of a world whose routines all wait on a timer that does not run out.
void BM_CheckSleepingRoutines(benchmark::State& state) {
  engine::World world;
  engine::RoutineOwner owner(&world.Routines());
  for (int i = 0; i < state.range(0); ++i) owner.StartRoutine(LongWait());
  for (auto _ : state) world.Step(1.0f / 60);
  state.counters["routines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CheckSleepingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
