// Destroying many objects: each destroy costs the same however many objects the world
// holds (it once searched the world's whole list per object).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace {

// `count` roots destroyed at the end of one frame.
void BM_DestroyRoots(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::World world;
    std::vector<engine::SceneObject*> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i) objects.push_back(world.CreateObject("Object"));
    state.ResumeTiming();
    for (auto* o : objects) world.Destroy(o);
    world.Step(1.0f / 60);
    benchmark::DoNotOptimize(world.ObjectCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyRoots)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// `count` children of one parent destroyed at once, one by one (tools, tear-down).
void BM_DestroyImmediateChildren(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    engine::World world;
    engine::SceneObject* parent = world.CreateObject("Parent");
    std::vector<engine::SceneObject*> objects;
    objects.reserve(count);
    for (int i = 0; i < count; ++i) objects.push_back(world.CreateObject("Child", parent));
    state.ResumeTiming();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) world.DestroyImmediate(*it);
    benchmark::DoNotOptimize(world.ObjectCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyImmediateChildren)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A whole world of `count` roots torn down with it.
void BM_TearDownWorld(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto* world = new engine::World;
    for (int i = 0; i < count; ++i) world->CreateObject("Object");
    state.ResumeTiming();
    delete world;
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TearDownWorld)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
