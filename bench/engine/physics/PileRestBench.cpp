// Piles of 150 hulls dropped into a walled box, simulated by the engine and by plain Bullet
// (btDiscreteDynamicsWorld with its default settings over the same hulls and poses), seed
// by seed. Reports, side by side, the step times of the first four seconds (the thread's
// CPU time), the time until
// the pile rests, how many objects rest with air below them, and how many move when the
// rested pile is woken and simulated three seconds more (a pile that truly rested stays).
//
// VELMOTH_PILE_SEEDS=N runs seeds 1..N instead of 1..30.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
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

using engine::Quaternion;
using engine::Vector3;

constexpr int kObjects = 150;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kTimedSteps = 240;        // the first four seconds
constexpr int kMaxRestSteps = 60 * 30;  // a pile not at rest by 30 s counts as never
constexpr int kWokenSteps = 180;        // three seconds after waking the rested pile
constexpr float kAirGap = 0.02f;        // more air than this below an object: hovering
constexpr float kSlumpDistance = 0.1f;  // moved more than this once woken: slumped

enum class Drop {
  // A loose grid of five layers above a 6 x 8 floor, nothing overlapping.
  Grid,
  // As the game drops a level: at random points 1 to 5 units above the floor of a 6 x 9
  // box, within 3 units of its centre across, overlapping where they fall.
  Game,
};

struct Box {
  Vector3 Center, Size;
  int Layer;
};

struct Piece {
  size_t Hull;
  Vector3 Position;
  Quaternion Rotation;
};

// One scene as both simulations build it: ground, walls, hulls and where each object
// starts.
struct Layout {
  std::vector<Box> Walls;
  std::vector<std::shared_ptr<engine::ConvexHull>> Hulls;
  std::vector<Piece> Pieces;

  static Layout Make(Drop drop, uint32_t seed) {
    engine::Random::Seed(seed);
    Layout l;
    float halfX = 3.0f, halfZ = drop == Drop::Grid ? 4.0f : 4.5f;
    float height = drop == Drop::Grid ? 4.0f : 6.0f;
    int def = engine::Layers::Default;
    l.Walls = {{{0, -0.5f, 0}, {20, 1, 20}, engine::Layers::Ground},
               {{-halfX - 0.25f, height / 2, 0}, {0.5f, height, 2 * halfZ + 1}, def},
               {{halfX + 0.25f, height / 2, 0}, {0.5f, height, 2 * halfZ + 1}, def},
               {{0, height / 2, -halfZ - 0.25f}, {2 * halfX + 1, height, 0.5f}, def},
               {{0, height / 2, halfZ + 0.25f}, {2 * halfX + 1, height, 0.5f}, def}};
    for (int k = 0; k < 12; ++k) l.Hulls.push_back(RandomHull());
    for (int i = 0; i < kObjects; ++i) {
      Piece p;
      p.Hull = static_cast<size_t>(i) % l.Hulls.size();
      if (drop == Drop::Grid) {
        int layer = i / 30, cell = i % 30;
        p.Position = {-2.5f + (cell % 5) * 1.2f, 1.0f + layer * 1.1f, -3.0f + (cell / 5) * 1.2f};
      } else {
        float x = engine::Random::Range(-3.0f, 3.0f);
        float y = engine::Random::Range(1.0f, 5.0f);
        float z = engine::Random::Range(-3.0f, 3.0f);
        p.Position = {x, y, z};
      }
      Vector3 euler{engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f), 0};
      p.Rotation = engine::math::Euler(euler);
      l.Pieces.push_back(p);
    }
    return l;
  }

  // 20-60 points on a stretched sphere 0.3-1 unit across.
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

// The engine's simulation of a layout, as the game sets up its objects: a body on the
// object, its hull collider on a child.
class EnginePile {
 public:
  EnginePile(const Layout& layout, bool freeze) {
    _physics = &_world.System<engine::PhysicsWorld>();
    _physics->SetFreezeRestingBodies(freeze);
    for (const Box& w : layout.Walls) {
      auto* o = _world.CreateObject("Wall");
      o->SetLayer(w.Layer);
      o->GetTransform().SetPosition(w.Center);
      o->AddComponent<engine::BoxCollider>()->SetSize(w.Size);
    }
    for (const Piece& p : layout.Pieces) {
      auto* o = _world.CreateObject("Object");
      o->SetLayer(engine::Layers::IdleObject);
      o->GetTransform().SetPosition(p.Position);
      o->GetTransform().SetRotation(p.Rotation);
      auto* model = _world.CreateObject("Model", o);
      model->SetLayer(engine::Layers::IdleObject);
      model->AddComponent<engine::ConvexHullCollider>()->SetHull(layout.Hulls[p.Hull]);
      _bodies.push_back(o->AddComponent<engine::RigidBody>());
    }
    _physics->SyncTransforms();
  }

  void Step() { _physics->Simulate(kStep); }
  bool AtRest() const { return _physics->AwakeBodyCount() == 0; }
  std::vector<Vector3> Positions() const {
    std::vector<Vector3> out;
    for (auto* rb : _bodies) out.push_back(rb->GetTransform().Position());
    return out;
  }
  int Hovering() const {
    int n = 0;
    for (auto* rb : _bodies) n += _physics->SweepTest(*rb, {0, -1, 0}, kAirGap) ? 0 : 1;
    return n;
  }
  void WakeAll() {
    _physics->SetFreezeRestingBodies(false);
    for (auto* rb : _bodies) rb->WakeUp();
  }

 private:
  engine::World _world;
  engine::PhysicsWorld* _physics = nullptr;
  std::vector<engine::RigidBody*> _bodies;
};

// Plain Bullet over the same layout: default world, default body settings (friction 0.5,
// sleep below 0.8 units/s and 1 rad/s for 2 s), Bullet's own convex hull shape of each
// hull's points with its default margin, boxes for the ground and walls, mass 1.
class BulletPile {
 public:
  explicit BulletPile(const Layout& layout)
      : _dispatcher(&_config), _dynamics(&_dispatcher, &_broadphase, &_solver, &_config) {
    // Bullet's default; the engine's worlds set their own, process-wide.
    gDeactivationTime = 2.0f;
    _dynamics.setGravity(btVector3(0, -9.81f, 0));
    for (const Box& w : layout.Walls) {
      auto shape = std::make_unique<btBoxShape>(Bt(w.Size * 0.5f));
      Add(shape.get(), 0, btTransform(btQuaternion::getIdentity(), Bt(w.Center)));
      _shapes.push_back(std::move(shape));
    }
    std::vector<btConvexHullShape*> hulls;
    for (const auto& h : layout.Hulls) {
      auto shape = std::make_unique<btConvexHullShape>();
      for (const Vector3& p : h->Points) shape->addPoint(Bt(p), false);
      shape->recalcLocalAabb();
      hulls.push_back(shape.get());
      _shapes.push_back(std::move(shape));
    }
    for (const Piece& p : layout.Pieces) {
      btQuaternion q(p.Rotation.x, p.Rotation.y, p.Rotation.z, p.Rotation.w);
      _bodies.push_back(Add(hulls[p.Hull], 1, btTransform(q, Bt(p.Position))));
    }
  }
  ~BulletPile() {
    for (auto& o : _objects) _dynamics.removeRigidBody(o.get());
  }
  BulletPile(const BulletPile&) = delete;
  BulletPile& operator=(const BulletPile&) = delete;

  void Step() { _dynamics.stepSimulation(kStep, 0, kStep); }
  bool AtRest() const {
    return std::none_of(_bodies.begin(), _bodies.end(),
                        [](const btRigidBody* b) { return b->isActive(); });
  }
  std::vector<Vector3> Positions() const {
    std::vector<Vector3> out;
    for (auto* b : _bodies) {
      const btVector3& p = b->getWorldTransform().getOrigin();
      out.push_back({p.x(), p.y(), p.z()});
    }
    return out;
  }
  int Hovering() {
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
      const btCollisionObject* Self;
      explicit Sweep(const btCollisionObject* self)
          : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), Self(self) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != Self && ClosestConvexResultCallback::needsCollision(proxy);
      }
    };
    int n = 0;
    for (auto* b : _bodies) {
      Sweep cb(b);
      btTransform from = b->getWorldTransform();
      btTransform to(from.getBasis(), from.getOrigin() - btVector3(0, kAirGap, 0));
      _dynamics.convexSweepTest(static_cast<const btConvexShape*>(b->getCollisionShape()), from, to,
                                cb);
      n += cb.hasHit() ? 0 : 1;
    }
    return n;
  }
  void WakeAll() {
    for (auto* b : _bodies) b->activate(true);
  }

 private:
  static btVector3 Bt(const Vector3& v) { return {v.x, v.y, v.z}; }

  btRigidBody* Add(btCollisionShape* shape, float mass, const btTransform& pose) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    _objects.push_back(std::make_unique<btRigidBody>(info));
    _dynamics.addRigidBody(_objects.back().get());
    return _objects.back().get();
  }

  btDefaultCollisionConfiguration _config;
  btCollisionDispatcher _dispatcher;
  btDbvtBroadphase _broadphase;
  btSequentialImpulseConstraintSolver _solver;
  btDiscreteDynamicsWorld _dynamics;
  std::vector<std::unique_ptr<btCollisionShape>> _shapes;
  std::vector<std::unique_ptr<btRigidBody>> _objects;
  std::vector<btRigidBody*> _bodies;
};

// What one pile did.
struct PileRun {
  std::vector<double> StepMs;  // the first kTimedSteps steps
  double RestSeconds = -1;     // simulated time until every object rested; -1: not by 30 s
  int Hovering = 0;
  int Slumped = 0;
  float LargestMove = 0;
};

// The CPU time of this thread: on a machine shared with other work, time the core spent
// on another process does not count against a step.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

template <typename Pile>
PileRun RunPile(Pile& pile) {
  PileRun run;
  run.StepMs.reserve(kTimedSteps);
  int step = 0;
  for (; step < kTimedSteps; ++step) {
    double t0 = ThreadCpuMs();
    pile.Step();
    run.StepMs.push_back(ThreadCpuMs() - t0);
    if (run.RestSeconds < 0 && pile.AtRest()) run.RestSeconds = (step + 1) * kStep;
  }
  for (; run.RestSeconds < 0 && step < kMaxRestSteps; ++step) {
    pile.Step();
    if (pile.AtRest()) run.RestSeconds = (step + 1) * kStep;
  }
  run.Hovering = pile.Hovering();
  std::vector<Vector3> rested = pile.Positions();
  pile.WakeAll();
  for (int i = 0; i < kWokenSteps; ++i) pile.Step();
  std::vector<Vector3> after = pile.Positions();
  for (size_t i = 0; i < rested.size(); ++i) {
    float d = glm::length(after[i] - rested[i]);
    run.Slumped += d > kSlumpDistance ? 1 : 0;
    run.LargestMove = std::max(run.LargestMove, d);
  }
  return run;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

int SeedCount() {
  const char* env = std::getenv("VELMOTH_PILE_SEEDS");
  int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 30;
}

// Counters over every seed: step times pooled over all piles' first four seconds; rest
// times as median and worst (a pile never at rest counts as 30 s); objects left with air
// below them, and piles with any; the share of objects that slumped once woken, in percent,
// and the largest move of one object (median pile and worst pile).
template <typename Pile, typename... Options>
void PileRest(benchmark::State& state, Drop drop, Options... options) {
  for (auto _ : state) {
    std::vector<double> stepMs, rest, largest;
    int hovering = 0, hoverPiles = 0, slumped = 0, objects = 0, neverRested = 0;
    for (int seed = 1; seed <= SeedCount(); ++seed) {
      state.PauseTiming();
      Layout layout = Layout::Make(drop, static_cast<uint32_t>(seed));
      auto pile = std::make_unique<Pile>(layout, options...);
      state.ResumeTiming();
      PileRun run = RunPile(*pile);
      stepMs.insert(stepMs.end(), run.StepMs.begin(), run.StepMs.end());
      rest.push_back(run.RestSeconds < 0 ? kMaxRestSteps * kStep : run.RestSeconds);
      neverRested += run.RestSeconds < 0 ? 1 : 0;
      largest.push_back(run.LargestMove);
      hovering += run.Hovering;
      hoverPiles += run.Hovering > 0 ? 1 : 0;
      slumped += run.Slumped;
      objects += kObjects;
    }
    state.counters["median_ms"] = Quantile(stepMs, 0.5);
    state.counters["p90_ms"] = Quantile(stepMs, 0.9);
    state.counters["rest_s"] = Quantile(rest, 0.5);
    state.counters["rest_max_s"] = Quantile(rest, 1.0);
    state.counters["no_rest"] = neverRested;
    state.counters["hovering"] = hovering;
    state.counters["hover_piles"] = hoverPiles;
    state.counters["slump_pct"] = 100.0 * slumped / std::max(1, objects);
    state.counters["move_med"] = Quantile(largest, 0.5);
    state.counters["move_max"] = Quantile(largest, 1.0);
  }
}

void Register(const char* name, Drop drop) {
  std::string base = std::string("PileRest/") + name;
  benchmark::RegisterBenchmark((base + "/ours").c_str(),
                               [drop](benchmark::State& s) { PileRest<EnginePile>(s, drop, true); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  // The engine with freezing off: its settings, and Bullet's island sleeping alone.
  benchmark::RegisterBenchmark(
      (base + "/ours-unfrozen").c_str(),
      [drop](benchmark::State& s) { PileRest<EnginePile>(s, drop, false); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((base + "/bullet").c_str(),
                               [drop](benchmark::State& s) { PileRest<BulletPile>(s, drop); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

const bool kRegistered = [] {
  Register("grid", Drop::Grid);
  Register("game", Drop::Game);
  return true;
}();

}  // namespace
