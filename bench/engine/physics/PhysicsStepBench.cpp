#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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
constexpr int kMaxSleepSteps = 60 * 30;

// How the objects enter the box.
enum class Drop {
  // A loose grid of five layers above a 6 x 8 floor, nothing overlapping.
  Grid,
  // As the game drops a level: all at once at random points 1 to 5 units above the floor
  // of a 6 x 9 box, within 3 units of its centre across, overlapping where they fall.
  Game,
};

// A walled box with 150 convex objects (hulls of 20-60 points, 0.3-1 unit across).
struct Board {
  engine::World World;
  engine::PhysicsWorld* Physics = nullptr;
  std::vector<engine::SceneObject*> Objects;

  explicit Board(Drop drop, bool freeze = true, int count = kObjects) {
    engine::Random::Seed(42);
    Physics = &World.System<engine::PhysicsWorld>();
    Physics->SetFreezeRestingBodies(freeze);
    // Inner faces at x = +-halfX and z = +-halfZ.
    float halfX = 3.0f, halfZ = drop == Drop::Grid ? 4.0f : 4.5f;
    float height = drop == Drop::Grid ? 4.0f : 6.0f;
    Wall({0, -0.5f, 0}, {20, 1, 20}, engine::Layers::Ground);
    Wall({-halfX - 0.25f, height / 2, 0}, {0.5f, height, 2 * halfZ + 1}, engine::Layers::Default);
    Wall({halfX + 0.25f, height / 2, 0}, {0.5f, height, 2 * halfZ + 1}, engine::Layers::Default);
    Wall({0, height / 2, -halfZ - 0.25f}, {2 * halfX + 1, height, 0.5f}, engine::Layers::Default);
    Wall({0, height / 2, halfZ + 0.25f}, {2 * halfX + 1, height, 0.5f}, engine::Layers::Default);
    std::vector<std::shared_ptr<engine::ConvexHull>> hulls;
    for (int k = 0; k < 12; ++k) hulls.push_back(RandomHull());
    for (int i = 0; i < count; ++i) {
      auto* o = World.CreateObject("Object");
      Objects.push_back(o);
      o->SetLayer(engine::Layers::IdleObject);
      if (drop == Drop::Grid) {
        int layer = i / 30, cell = i % 30;
        o->GetTransform().SetPosition(
            {-2.5f + (cell % 5) * 1.2f, 1.0f + layer * 1.1f, -3.0f + (cell / 5) * 1.2f});
      } else {
        float x = engine::Random::Range(-3.0f, 3.0f);
        float y = engine::Random::Range(1.0f, 5.0f);
        float z = engine::Random::Range(-3.0f, 3.0f);
        o->GetTransform().SetPosition({x, y, z});
      }
      o->GetTransform().SetEulerAngles(
          {engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f), 0});
      auto* model = World.CreateObject("Model", o);
      model->SetLayer(engine::Layers::IdleObject);
      model->AddComponent<engine::ConvexHullCollider>()->SetHull(
          hulls[static_cast<size_t>(i) % hulls.size()]);
      o->AddComponent<engine::RigidBody>();
    }
    World.System<engine::PhysicsWorld>().SyncTransforms();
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

  // Steps until every body sleeps; the simulated seconds that took (-1: not within 30 s).
  double StepUntilAsleep(int stepsDone) {
    for (int i = stepsDone; i < kMaxSleepSteps; ++i) {
      if (Physics->AwakeBodyCount() == 0) return i * kStep;
      Physics->Simulate(kStep);
    }
    return -1;
  }
};

// Per-step times of one run, in milliseconds, and the first step after which every body
// rested (asleep or frozen; -1: none).
struct StepTimes {
  std::vector<double> Ms;
  int RestStep = -1;

  double Total() const {
    double t = 0;
    for (double d : Ms) t += d;
    return t;
  }
  double Quantile(double q) const {
    std::vector<double> s = Ms;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(q * static_cast<double>(s.size())))];
  }
};

StepTimes TimeSteps(Board& board, int steps) {
  StepTimes times;
  times.Ms.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    board.Physics->Simulate(kStep);
    auto t1 = std::chrono::steady_clock::now();
    times.Ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (times.RestStep < 0 && board.Physics->AwakeBodyCount() == 0) times.RestStep = i + 1;
  }
  return times;
}

// The first four seconds after the drop (objects fall, collide and pile up), timed step by
// step; the counters are medians over the iterations. `sleep_s` is the simulated time until
// the whole pile rests (every body asleep or frozen), `fall_*` the first second alone,
// while every object still moves. The argument turns freezing of resting bodies on (1) or
// off (0).
void Settling(benchmark::State& state, Drop drop) {
  std::vector<double> medians, p90s, fallMedians, fallP90s, sleeps;
  for (auto _ : state) {
    state.PauseTiming();
    Board board(drop, state.range(0) != 0);
    state.ResumeTiming();
    StepTimes times = TimeSteps(board, 240);
    state.SetIterationTime(times.Total() / 1000.0);
    state.PauseTiming();
    StepTimes fall;
    fall.Ms.assign(times.Ms.begin(), times.Ms.begin() + 60);
    medians.push_back(times.Quantile(0.5));
    p90s.push_back(times.Quantile(0.9));
    fallMedians.push_back(fall.Quantile(0.5));
    fallP90s.push_back(fall.Quantile(0.9));
    sleeps.push_back(times.RestStep >= 0 ? times.RestStep * kStep : board.StepUntilAsleep(240));
    state.ResumeTiming();
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["median_ms"] = median(medians);
  state.counters["p90_ms"] = median(p90s);
  state.counters["fall_median_ms"] = median(fallMedians);
  state.counters["fall_p90_ms"] = median(fallP90s);
  state.counters["sleep_s"] = median(sleeps);
}

void BM_PhysicsStepSettling(benchmark::State& state) {
  Settling(state, Drop::Grid);
}
BENCHMARK(BM_PhysicsStepSettling)
    ->ArgName("freeze")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_PhysicsStepGameDrop(benchmark::State& state) {
  Settling(state, Drop::Game);
}
BENCHMARK(BM_PhysicsStepGameDrop)
    ->ArgName("freeze")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The pile at rest: stepped until every body sleeps (at most 30 s), then timed.
void BM_PhysicsStepAtRest(benchmark::State& state) {
  StepTimes last;
  for (auto _ : state) {
    state.PauseTiming();
    Board board(Drop::Grid, state.range(0) != 0);
    for (int i = 0; i < 60; ++i) board.Physics->Simulate(kStep);
    board.StepUntilAsleep(60);
    state.ResumeTiming();
    last = TimeSteps(board, 240);
    state.SetIterationTime(last.Total() / 1000.0);
    state.counters["awake"] = static_cast<double>(board.Physics->AwakeBodyCount());
    state.counters["frozen"] = static_cast<double>(board.Physics->FrozenBodyCount());
  }
  state.counters["median_ms"] = last.Quantile(0.5);
  state.counters["p90_ms"] = last.Quantile(0.9);
}
BENCHMARK(BM_PhysicsStepAtRest)
    ->ArgName("freeze")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A level's release: a pile dropped and simulated 3 s (mostly frozen or asleep by then),
// then every object deactivated one after the other, as the game gives a level's objects
// back to their pools. Each leaves the physics and wakes what it touched. Times the
// release (the thread's CPU time) and the step after it; the argument is the pile's size.
void BM_PhysicsReleasePile(benchmark::State& state) {
  std::vector<double> releases, steps;
  for (auto _ : state) {
    state.PauseTiming();
    Board board(Drop::Game, true, static_cast<int>(state.range(0)));
    for (int i = 0; i < 180; ++i) board.Physics->Simulate(kStep);
    state.ResumeTiming();
    double t0 = ThreadCpuMs();
    for (engine::SceneObject* o : board.Objects) o->SetActive(false);
    double t1 = ThreadCpuMs();
    board.Physics->Simulate(kStep);
    double t2 = ThreadCpuMs();
    state.SetIterationTime((t1 - t0) / 1000.0);
    releases.push_back(t1 - t0);
    steps.push_back(t2 - t1);
  }
  std::sort(releases.begin(), releases.end());
  std::sort(steps.begin(), steps.end());
  state.counters["release_ms"] = releases[releases.size() / 2];
  state.counters["release_max_ms"] = releases.back();
  state.counters["next_step_ms"] = steps[steps.size() / 2];
}
BENCHMARK(BM_PhysicsReleasePile)
    ->ArgName("objects")
    ->Arg(150)
    ->Arg(600)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
