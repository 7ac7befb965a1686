#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/models/Aabb.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Layers.h"
#include "engine/scene/WorldSystem.h"

namespace engine {

class Collider;
class World;

// The rigid-body simulation of one world (Bullet behind it). Created on first use by
// World::System<PhysicsWorld>() (the first collider or body that is enabled does so) and
// destroyed with the world, after every object.
//
// Each frame, in the world's physics slot, it runs as many fixed steps (TimeState's
// FixedDeltaTime, 1/60 s) as the frame's scaled time has accumulated, at most MaxSubSteps;
// time beyond that is dropped so a stall does not snowball. Before each step it takes in
// what game code changed since the last one (colliders and bodies enabled or disabled,
// shape settings, layers, the layer collision matrix, transforms moved by code); after it
// writes the poses of moving bodies into their transforms. Ray casts take in the same
// changes first, so they always see the scene as it is. Main thread only.
class PhysicsWorld : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void OnPhysics(float deltaTime) override;

  Vector3 Gravity() const;
  void SetGravity(const Vector3& gravity);
  int MaxSubSteps() const { return _maxSubSteps; }
  void SetMaxSubSteps(int steps) { _maxSubSteps = steps < 1 ? 1 : steps; }

  // The layer collision matrix: bodies on layers a and b pass through each other when
  // ignored. Symmetric; every pair collides until told otherwise.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // The nearest collider on a layer of `layerMask` along the ray within `maxDistance`.
  // Disabled colliders and inactive objects are never hit; a ray of zero direction hits
  // nothing.
  std::optional<RaycastHit> Raycast(const Ray& ray,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    uint32_t layerMask = Layers::All);
  // Every collider the ray crosses, nearest first (one hit per collider).
  std::vector<RaycastHit> RaycastAll(const Ray& ray,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     uint32_t layerMask = Layers::All);

  // The first collider that `body` would touch if it moved along `direction` by up to
  // `maxDistance`, keeping its rotation: its convex colliders are swept through the scene
  // (triggers, the body itself and layers it ignores are passed through). A body already
  // touching something in that direction hits it at distance 0, so a sweep straight down
  // tells a body lying on something from one with air below it.
  std::optional<RaycastHit> SweepTest(const RigidBody& body, const Vector3& direction,
                                      float maxDistance);

  // Takes in the scene's changes now (done before every step and query anyway).
  void SyncTransforms();
  // Runs one step of `seconds` now, outside the frame loop (tools and benchmarks).
  void Simulate(float seconds);
  // Simulated objects (bodies and static colliders), and those of them that are awake.
  size_t ObjectCount() const;
  size_t AwakeBodyCount() const;

  // Resting bodies freeze from the ground up (on by default): a dynamic body that stays
  // below the sleep speeds, on the spot, for 0.4 s, while everything it rests on is frozen,
  // asleep or static, leaves the simulation and stands still; others still hit it, rest on
  // it and see it in rays; Bullet alone would wait for its whole pile. It wakes, still,
  // with everything frozen on it, when a body it rests on wakes or leaves, when a moving
  // body touches it from below or faster than 0.6 units/s, when what it touches is removed,
  // disabled or moved by code, and when code moves it, sets its velocity, pushes it, wakes
  // it or changes its layer or settings. Frozen bodies count as sleeping. Turning it off
  // wakes the frozen ones.
  void SetFreezeRestingBodies(bool freeze);
  bool FreezeRestingBodies() const;
  size_t FrozenBodyCount() const;

  // For Collider and RigidBody: joining and leaving the simulation, and their state.
  void Register(Collider* collider);
  void Unregister(Collider* collider);
  void MarkDirty(Collider* collider);
  void Register(RigidBody* body);
  void Unregister(RigidBody* body);
  void MarkDirty(RigidBody* body);
  Aabb ColliderBounds(const Collider& collider);
  Vector3 BodyVelocity(const RigidBody& body) const;
  void SetBodyVelocity(RigidBody& body, const Vector3& velocity);
  Vector3 BodyAngularVelocity(const RigidBody& body) const;
  void SetBodyAngularVelocity(RigidBody& body, const Vector3& velocity);
  void AddBodyForce(RigidBody& body, const Vector3& vector, ForceMode mode, bool torque);
  void SetBodySleeping(RigidBody& body, bool sleeping);
  bool IsBodySleeping(const RigidBody& body) const;

  // The Bullet side; opaque outside PhysicsWorld.cpp.
  struct Impl;

 private:
  World& _world;
  std::unique_ptr<Impl> _impl;
  double _accumulator = 0;
  int _maxSubSteps = 8;
};

}  // namespace engine
