#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/models/ConvexHull.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"

namespace {

using engine::Vector3;

constexpr int kObjects = 150;
constexpr float kStep = 1.0f / 60.0f;

// A board like the game's: a floor and four walls around 6 x 8 units, with 150 convex
// objects (hulls of 20-60 points, 0.3-1 unit across) dropped in a loose grid above it.
struct Board {
  engine::World World;
  engine::PhysicsWorld* Physics = nullptr;

  Board() {
    engine::Random::Seed(42);
    Physics = &World.System<engine::PhysicsWorld>();
    Wall({0, -0.5f, 0}, {20, 1, 20}, engine::Layers::Ground);
    Wall({-3.25f, 2, 0}, {0.5f, 4, 9}, engine::Layers::Default);
    Wall({3.25f, 2, 0}, {0.5f, 4, 9}, engine::Layers::Default);
    Wall({0, 2, -4.25f}, {7, 4, 0.5f}, engine::Layers::Default);
    Wall({0, 2, 4.25f}, {7, 4, 0.5f}, engine::Layers::Default);
    std::vector<std::shared_ptr<engine::ConvexHull>> hulls;
    for (int k = 0; k < 12; ++k) hulls.push_back(RandomHull());
    for (int i = 0; i < kObjects; ++i) {
      auto* o = World.CreateObject("Object");
      o->SetLayer(engine::Layers::IdleObject);
      int layer = i / 30, cell = i % 30;
      o->GetTransform().SetPosition(
          {-2.5f + (cell % 5) * 1.2f, 1.0f + layer * 1.1f, -3.0f + (cell / 5) * 1.2f});
      o->GetTransform().SetEulerAngles(
          {engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f), 0});
      auto* model = World.CreateObject("Model", o);
      model->SetLayer(engine::Layers::IdleObject);
      model->AddComponent<engine::ConvexHullCollider>()->SetHull(
          hulls[static_cast<size_t>(i) % hulls.size()]);
      o->AddComponent<engine::RigidBody>();
    }
  }

  void Wall(Vector3 p, Vector3 size, int layer) {
    auto* o = World.CreateObject("Wall");
    o->SetLayer(layer);
    o->GetTransform().SetPosition(p);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
  }

  static std::shared_ptr<engine::ConvexHull> RandomHull() {
    int count = engine::Random::Range(20, 61);
    float size = engine::Random::Range(0.3f, 1.0f);
    Vector3 stretch{engine::Random::Range(0.6f, 1.0f), engine::Random::Range(0.6f, 1.0f), 1.0f};
    std::vector<Vector3> pts;
    for (int i = 0; i < count; ++i) {
      Vector3 d{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                engine::Random::Range(-1.0f, 1.0f)};
      if (glm::length(d) < 1e-3f) d = {1, 0, 0};
      pts.push_back(glm::normalize(d) * stretch * (size * 0.5f));
    }
    return std::make_shared<engine::ConvexHull>(engine::ConvexHull::FromPoints(pts));
  }
};

// Times `steps` physics steps one by one and reports the median and 90th percentile.
void TimeSteps(benchmark::State& state, Board& board, int steps) {
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(steps));
  double total = 0;
  for (int i = 0; i < steps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    board.Physics->Simulate(kStep);
    auto t1 = std::chrono::steady_clock::now();
    double d = std::chrono::duration<double, std::milli>(t1 - t0).count();
    ms.push_back(d);
    total += d;
  }
  std::sort(ms.begin(), ms.end());
  state.SetIterationTime(total / 1000.0);
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
  state.counters["awake"] = static_cast<double>(board.Physics->AwakeBodyCount());
}

// The first four seconds after the drop: objects fall, collide and pile up.
void BM_PhysicsStepSettling(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Board board;
    board.Physics->SyncTransforms();
    state.ResumeTiming();
    TimeSteps(state, board, 240);
  }
}
BENCHMARK(BM_PhysicsStepSettling)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The pile at rest: stepped until every body sleeps (at most 30 s), then timed.
void BM_PhysicsStepAtRest(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Board board;
    for (int i = 0; i < 1800 && (i < 60 || board.Physics->AwakeBodyCount() > 0); ++i)
      board.Physics->Simulate(kStep);
    state.ResumeTiming();
    TimeSteps(state, board, 240);
  }
}
BENCHMARK(BM_PhysicsStepAtRest)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
