#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/BodyState.h"

namespace engine {

// Freezes resting dynamic bodies from the ground up and gives them back when something
// disturbs them. Bullet only puts a connected pile to sleep all at once, and a late topple
// anywhere restarts the whole pile's clock; here a body that stayed below the sleep speeds,
// on the spot, for FreezeSeconds becomes a static object of mass 0 where it lies (its mass
// and inertia kept aside), so pairs of frozen bodies cost nothing while moving ones still
// hit it and rest on it.
//
// A body freezes only when what holds it is at rest: it needs a contact below it, and every
// body under it or beside it (leaning on it, or leaned on) must be frozen already, asleep,
// or calm long enough to freeze in the same pass (static ground always counts), and those
// must have held it all through its calm (a change restarts the wait). So a pile freezes
// layer by layer upwards, bodies that lean on each other freeze together, and
// nothing freezes onto something that is still sliding. It remembers those bodies, and
// wakes, with everything frozen on it, as soon as one of them wakes or leaves, at any
// speed. It also wakes when a moving body touches it faster than WakeSpeed at a contact
// point, touches it from below, or lands on it from above at any speed while still moving
// (a load it did not bear when it froze), checked in the dispatcher's near callback, after
// the pair's narrowphase and before the solver. The physics world owns one, made after its
// Bullet world, and calls it around every step and wherever game code wakes, moves or
// removes a body.
class RestingBodyFreezer {
 public:
  // Bullet's sleep speeds; a body below both counts as calm.
  static constexpr float LinearSleepThreshold = 0.3f;
  static constexpr float AngularSleepThreshold = 0.5f;
  // A body calm for this long, and within CreepDistance and CreepAngle of where it was
  // when its calm began, may freeze; a slow slide or roll restarts the wait.
  static constexpr float FreezeSeconds = 0.4f;
  static constexpr float CreepDistance = 0.01f;
  static constexpr float CreepAngle = 0.03f;  // radians
  // A moving body touching a frozen one faster than this frees it.
  static constexpr float WakeSpeed = 0.6f;
  // Bodies below this many times the sleep speeds keep their contact points while friction
  // holds them (Bullet's friction anchors) instead of taking the fresh ones every step, so
  // a pile does not creep for seconds; faster ones take fresh points, which impacts need.
  static constexpr float AnchorSpeedFactor = 2.0f;
  // A body rests on another where their contact normal is this close to upright (cosine)
  // and the contact points lie within RestingGap of each other; it leans on another where
  // the normal is within this of level.
  static constexpr float RestingNormal = 0.3f;
  static constexpr float RestingGap = 0.01f;
  // A frozen body brakes what rolls onto it a little, as static ground does (rolling friction
  // of a contact is each side's rolling friction times the other's friction, summed): two
  // hulls touch without rolling friction, and rounded hulls would otherwise roll about on
  // top of a frozen pile for seconds. A contact point takes the value when it is made and
  // keeps it while its points are refreshed, so a contact made while the body was frozen
  // goes on braking after a landing thaws it. Half the ground's: more held bodies propped
  // on an edge that slid once the pile woke.
  static constexpr float FrozenRollingFriction = 0.05f;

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

  // Gives a frozen body back to the simulation, awake and still, and with it every body
  // frozen on it (for any body: it may be about to move or leave). `wakeResting` also
  // wakes, before the next step, the frozen bodies found resting on it by contact.
  void Thaw(BodyState& b, bool wakeResting);
  // Wakes a body for game code (a frozen one is thawed first); what rests on it wakes too,
  // since code is about to move it.
  void Wake(BodyState& b);
  // Wakes every body whose bounds touch `object`'s, so nothing is left resting on air.
  void WakeNeighbours(btCollisionObject* object);

  // Before a step: wakes what was frozen on bodies that woke with their island, and, body
  // by body upwards, the frozen bodies resting on those just woken by code.
  void WakeRestingBodies();
  // After a step of `seconds`: bodies that stayed calm for FreezeSeconds freeze, from the
  // ground up, where what they rest on is at rest. Slow bodies are anchored (above) whether
  // freezing is on or not.
  void FreezeRestingBodies(float seconds);
  size_t FrozenCount() const;

 private:
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  // After the narrowphase tested a pair: a frozen body touched by a moving one (dynamic or
  // kinematic) faster than WakeSpeed at a contact point, from below, or from above while it
  // is not calm, wakes, in time for the solver to treat the contact as one between two
  // bodies.
  void CheckFrozenPair(btBroadphasePair& pair);
  // Gives the slow awake bodies friction anchors and takes them from the others.
  void AnchorSlowBodies();
  // Counts the calm time of every awake body and lists the calm ones; true when there are.
  bool UpdateCalm(float seconds);
  // Fills Supports, OnStaticGround and OnBody of the calm bodies from the contact manifolds.
  void FindSupports();
  // Marks the calm bodies that may freeze: calm for FreezeSeconds, still near everything
  // that held them when their calm began (losing one restarts a body's calm; gaining one
  // does not, nor does a holder whose contact points drift apart a little).
  void PickCandidates(float seconds);
  // Whether `c` lost one of the holders its calm began with.
  static bool LostHolder(const BodyState& c);
  // Notes what `other` is to the calm body `self`, given how upright their contact is seen
  // from `self`: a support below or beside it (static ground is noted, not listed), or,
  // above it, nothing.
  static void AddSupport(BodyState& self, BodyState& other, float upright);
  // Notes that a contact of `other` with the calm body `self` has points (however far).
  static void AddNear(BodyState& self, BodyState& other);
  // Whether the candidate `c` lies on something and everything below or beside it is frozen,
  // asleep or a candidate still in the pass.
  static bool Held(const BodyState& c);
  // Whether `m` has a point within RestingGap.
  static bool Touching(const btPersistentManifold& m);
  // Takes a resting body out of the simulation: it stays where it is, as a static object
  // that others still collide with and rest on.
  void Freeze(BodyState& b);
  // Thaws what was frozen on `b`.
  void Release(BodyState& b);
  // Releases what rests on bodies that woke without the freezer's knowing (their island
  // was woken by Bullet).
  void ReleaseWokenCarriers();
  void ThawAll();
  btVector3 Up() const;
  // How upright the contact of `m` is, seen from its first body (its normal, averaged over
  // the points within RestingGap, dotted with `up`); 0 without such points.
  static float Upright(const btPersistentManifold& m, const btVector3& up);

  btDiscreteDynamicsWorld& _dynamics;
  Dispatcher& _dispatcher;
  btBroadphaseInterface& _broadphase;
  const std::vector<std::unique_ptr<BodyState>>& _bodies;
  bool _enabled = true;
  bool _inStep = false;
  bool _wakeRestingPending = false;
  btManifoldArray _pairManifolds;       // scratch of the near callback
  std::vector<BodyState*> _candidates;  // scratch of the freeze pass: the calm bodies
};

}  // namespace engine
