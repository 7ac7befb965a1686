#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/BodyState.h"

namespace engine {

// Freezes resting dynamic bodies one by one and gives them back when something disturbs
// them. Bullet only puts a connected pile to sleep all at once, and a late topple anywhere
// restarts the whole pile's clock; here a body below the sleep speeds for FreezeSeconds
// becomes a static object of mass 0 where it lies (its mass and inertia kept aside), so
// pairs of frozen bodies cost nothing while moving ones still hit it and rest on it.
//
// It thaws a body touched by a moving one faster than WakeSpeed at a contact point (checked
// in the dispatcher's near callback, after the pair's narrowphase and before the solver),
// and, climbing the pile before the next step, the bodies resting on one woken by code. The
// physics world owns one, made after its Bullet world, and calls it around every step and
// wherever game code wakes, moves or removes a body.
class RestingBodyFreezer {
 public:
  // Bullet's sleep speeds; a body below both counts as calm.
  static constexpr float LinearSleepThreshold = 0.3f;
  static constexpr float AngularSleepThreshold = 0.5f;
  // A body calm for this long freezes without waiting for the rest of its pile; a moving
  // body touching it faster than WakeSpeed frees it again.
  static constexpr float FreezeSeconds = 0.4f;
  static constexpr float WakeSpeed = 0.6f;
  // A frozen body rests on another when their contact normal is this close to upright
  // (cosine); waking the lower one wakes it too.
  static constexpr float RestingNormal = 0.3f;

  // The dispatcher of a world with a freezer: its near callback shows the freezer every
  // pair after the narrowphase tested it.
  class Dispatcher : public btCollisionDispatcher {
   public:
    using btCollisionDispatcher::btCollisionDispatcher;

   private:
    friend class RestingBodyFreezer;
    RestingBodyFreezer* _freezer = nullptr;
  };

  // Takes over `dispatcher`'s near callback; every argument must outlive the freezer.
  RestingBodyFreezer(btDiscreteDynamicsWorld& dynamics, Dispatcher& dispatcher,
                     btBroadphaseInterface& broadphase,
                     const std::vector<std::unique_ptr<BodyState>>& bodies);
  RestingBodyFreezer(const RestingBodyFreezer&) = delete;
  RestingBodyFreezer& operator=(const RestingBodyFreezer&) = delete;

  bool Enabled() const { return _enabled; }
  // Turning it off wakes the frozen bodies.
  void SetEnabled(bool enabled);
  // Set while Bullet steps: a body thawed then gets the gravity the step already gave the
  // awake ones.
  void SetInStep(bool inStep) { _inStep = inStep; }

  // Gives a frozen body back to the simulation, awake and still. `wakeResting` also wakes,
  // before the next step, the frozen bodies resting on it (it may no longer carry them).
  void Thaw(BodyState& b, bool wakeResting);
  // Wakes a body for game code (a frozen one is thawed first); what rests on it wakes too,
  // since code is about to move it.
  void Wake(BodyState& b);
  // Wakes every body whose bounds touch `object`'s, so nothing is left resting on air.
  void WakeNeighbours(btCollisionObject* object);

  // Before a step: wakes, body by body upwards, the frozen bodies resting on those just
  // woken by code.
  void WakeRestingBodies();
  // After a step of `seconds`: bodies that stayed calm for FreezeSeconds freeze.
  void FreezeRestingBodies(float seconds);
  size_t FrozenCount() const;

 private:
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  // After the narrowphase tested a pair: a frozen body touched by a moving one (dynamic or
  // kinematic) faster than WakeSpeed at a contact point wakes, in time for the solver to
  // treat the contact as one between two bodies.
  void CheckFrozenPair(btBroadphasePair& pair);
  // Takes a resting body out of the simulation: it stays where it is, as a static object
  // that others still collide with and rest on.
  void Freeze(BodyState& b);
  void ThawAll();

  btDiscreteDynamicsWorld& _dynamics;
  Dispatcher& _dispatcher;
  btBroadphaseInterface& _broadphase;
  const std::vector<std::unique_ptr<BodyState>>& _bodies;
  bool _enabled = true;
  bool _inStep = false;
  bool _wakeRestingPending = false;
  btManifoldArray _pairManifolds;  // scratch of the near callback
};

}  // namespace engine
