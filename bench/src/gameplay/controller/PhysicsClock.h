#pragma once

#include <cstdint>
#include <ctime>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "engine/scene/WorldSystem.h"

namespace play_bench {

// The calling thread's CPU time in nanoseconds.
inline int64_t ThreadCpuNanos() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The CPU time of each frame's physics step. Install() makes two world systems, one just
// before and one just after the physics world: a world runs its systems' OnPhysics in the
// order they were made, so the two bracket the physics world's step.
class PhysicsClock {
 public:
  // Makes the physics world between the two edges; false, and nothing timed, where the
  // physics world is there already (the edges could not bracket it).
  static bool Install(engine::World& world) {
    if (world.FindSystem<engine::PhysicsWorld>() != nullptr) return false;
    world.System<Edge<false>>();
    world.System<engine::PhysicsWorld>();
    world.System<Edge<true>>();
    return true;
  }
  // The CPU time of the last physics step, in nanoseconds; 0 before Install.
  static int64_t LastFrameNanos(const engine::World& world) {
    auto* start = world.FindSystem<Edge<false>>();
    return start ? start->LastFrame : 0;
  }

 private:
  template <bool End>
  class Edge : public engine::WorldSystem {
   public:
    explicit Edge(engine::World& world) : _world(world) {}
    void OnPhysics(float) override {
      if constexpr (End) {
        auto& start = _world.System<Edge<false>>();
        start.LastFrame = ThreadCpuNanos() - start.StartedAt;
      } else {
        StartedAt = ThreadCpuNanos();
      }
    }
    int64_t StartedAt = 0;
    int64_t LastFrame = 0;

   private:
    engine::World& _world;
  };
};

}  // namespace play_bench
