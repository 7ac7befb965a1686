/*
 * Times one 1/60 s frame of a world filled with tweens that loop for ever: object moves, plain
 * float values and sequences with a callback. Each benchmark fills its world, steps it once
 * untimed so that first-frame work stays out of the figures, then times nothing but World::Step.
 * The endless loops keep the load steady however many iterations run.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/tween/Tweener.h"

namespace {

// One frame of a world with N endless move tweens, one per object.
void BM_RunningMoveTweens(benchmark::State& state) {
  engine::World world;
  for (int i = 0; i < state.range(0); ++i) {
    auto* o = world.CreateObject("o");
    engine::DoMove(o->GetTransform(), {1, 2, 3}, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  world.Step(1.0f / 60);
  for (auto _ : state) world.Step(1.0f / 60);
  // Read after the loop, so a count below the argument would show that tweens had ended during the
  // run.
  state.counters["tweens"] = static_cast<double>(world.System<engine::Tweener>().ActiveCount());
}
BENCHMARK(BM_RunningMoveTweens)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One frame of N endless float tweens without targets.
void BM_RunningFloatTweens(benchmark::State& state) {
  engine::World world;
  std::vector<float> values(static_cast<size_t>(state.range(0)));
  // Both lambdas hold a reference into the vector, which is sized once above; growing it while the
  // tweens run would leave them dangling.
  for (float& v : values)
    engine::Tween::To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 1.0f)
        .SetLoops(-1, engine::LoopType::Yoyo);
  world.Step(1.0f / 60);
  for (auto _ : state) world.Step(1.0f / 60);
  state.counters["tweens"] = static_cast<double>(world.System<engine::Tweener>().ActiveCount());
}
BENCHMARK(BM_RunningFloatTweens)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One frame of N two-step sequences (move, then scale) with a callback, looping.
void BM_RunningSequences(benchmark::State& state) {
  engine::World world;
  long calls = 0;
  for (int i = 0; i < state.range(0); ++i) {
    auto* o = world.CreateObject("o");
    auto& t = o->GetTransform();
    engine::Tween::Sequence()
        .Append(engine::DoMove(t, {1, 0, 0}, 0.3f))
        .Join(engine::DoScale(t, 1.2f, 0.3f))
        .AppendCallback([&calls] { ++calls; })
        .SetLoops(-1);
  }
  world.Step(1.0f / 60);
  for (auto _ : state) world.Step(1.0f / 60);
  // The number asked for, not one read from the tweener as in the other two benchmarks.
  state.counters["sequences"] = static_cast<double>(state.range(0));
  benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_RunningSequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
