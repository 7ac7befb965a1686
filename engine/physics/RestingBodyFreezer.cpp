#include "engine/physics/RestingBodyFreezer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/physics/RigidBody.h"

namespace engine {

RestingBodyFreezer::RestingBodyFreezer(btDiscreteDynamicsWorld& dynamics, Dispatcher& dispatcher,
                                       btBroadphaseInterface& broadphase,
                                       const std::vector<std::unique_ptr<BodyState>>& bodies)
    : _dynamics(dynamics), _dispatcher(dispatcher), _broadphase(broadphase), _bodies(bodies) {
  dispatcher._freezer = this;
  dispatcher.setNearCallback(&RestingBodyFreezer::NearCallback);
}

void RestingBodyFreezer::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  static_cast<Dispatcher&>(dispatcher)._freezer->CheckFrozenPair(pair);
}

void RestingBodyFreezer::SetEnabled(bool enabled) {
  _enabled = enabled;
  if (!enabled) ThawAll();
}

btVector3 RestingBodyFreezer::Up() const {
  btVector3 up = -_dynamics.getGravity();
  return up.length2() > 0 ? up.normalized() : btVector3(0, 0, 0);
}

float RestingBodyFreezer::Upright(const btPersistentManifold& m, const btVector3& up) {
  float sum = 0;
  int n = 0;
  for (int k = 0; k < m.getNumContacts(); ++k) {
    const btManifoldPoint& p = m.getContactPoint(k);
    if (p.getDistance() > RestingGap) continue;
    // The normal on the second body points towards the first.
    sum += p.m_normalWorldOnB.dot(up);
    ++n;
  }
  return n ? sum / static_cast<float>(n) : 0.0f;
}

bool RestingBodyFreezer::Touching(const btPersistentManifold& m) {
  for (int k = 0; k < m.getNumContacts(); ++k)
    if (m.getContactPoint(k).getDistance() <= RestingGap) return true;
  return false;
}

void RestingBodyFreezer::Freeze(BodyState& b) {
  btRigidBody& o = *b.Object;
  b.FrozenMass = 1 / o.getInvMass();
  b.FrozenInertia = o.getLocalInertia();
  o.setLinearVelocity(btVector3(0, 0, 0));
  o.setAngularVelocity(btVector3(0, 0, 0));
  o.setMassProps(0, btVector3(0, 0, 0));
  o.updateInertiaTensor();
  o.forceActivationState(ISLAND_SLEEPING);
  // Whether a contact keeps its points is up to the moving body that touches it.
  o.setCollisionFlags(o.getCollisionFlags() & ~btCollisionObject::CF_HAS_FRICTION_ANCHOR);
  b.FrozenRolling = o.getRollingFriction();
  b.FrozenSpinning = o.getSpinningFriction();
  o.setRollingFriction(std::max(b.FrozenRolling, FrozenRollingFriction));
  o.setSpinningFriction(std::max(b.FrozenSpinning, FrozenRollingFriction));
  b.Frozen = true;
  for (BodyState* s : b.Supports) s->Carried.push_back(&b);
}

void RestingBodyFreezer::Release(BodyState& b) {
  std::vector<BodyState*> carried = std::move(b.Carried);
  b.Carried.clear();
  for (BodyState* c : carried) Thaw(*c, true);
}

void RestingBodyFreezer::Thaw(BodyState& b, bool wakeResting) {
  if (!b.Frozen) {
    Release(b);
    return;
  }
  b.Frozen = false;
  b.CalmSeconds = 0;
  for (BodyState* s : b.Supports) std::erase(s->Carried, &b);
  b.Supports.clear();
  btRigidBody& o = *b.Object;
  o.setRollingFriction(b.FrozenRolling);
  o.setSpinningFriction(b.FrozenSpinning);
  o.setMassProps(b.FrozenMass, b.FrozenInertia);
  o.updateInertiaTensor();
  o.setLinearVelocity(btVector3(0, 0, 0));
  o.setAngularVelocity(btVector3(0, 0, 0));
  o.forceActivationState(ACTIVE_TAG);
  o.setDeactivationTime(0);
  // Woken inside a step, after the world applied gravity to the awake bodies.
  if (_inStep) o.applyGravity();
  if (wakeResting) {
    b.WakeResting = true;
    _wakeRestingPending = true;
  }
  Release(b);
}

void RestingBodyFreezer::Wake(BodyState& b) {
  Thaw(b, false);
  b.Object->activate(true);
  b.WakeResting = true;
  _wakeRestingPending = true;
}

void RestingBodyFreezer::ReleaseWokenCarriers() {
  for (auto& b : _bodies)
    if (!b->Carried.empty() && !b->Frozen && b->Object && b->Object->isActive()) Release(*b);
}

void RestingBodyFreezer::WakeRestingBodies() {
  ReleaseWokenCarriers();
  if (!_wakeRestingPending) return;
  _wakeRestingPending = false;
  btVector3 up = Up();
  if (up.length2() > 0) {
    for (bool woke = true; woke;) {
      woke = false;
      for (int i = 0; i < _dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        BodyState* a = BodyState::Of(m->getBody0());
        BodyState* b = BodyState::Of(m->getBody1());
        if (!(a->WakeResting && b->Frozen) && !(b->WakeResting && a->Frozen)) continue;
        float upright = Upright(*m, up);
        if (b->WakeResting && a->Frozen && upright > RestingNormal) {
          Thaw(*a, true);
          woke = true;
        } else if (a->WakeResting && b->Frozen && upright < -RestingNormal) {
          Thaw(*b, true);
          woke = true;
        }
      }
    }
  }
  for (auto& b : _bodies) b->WakeResting = false;
}

void RestingBodyFreezer::CheckFrozenPair(btBroadphasePair& pair) {
  if (!pair.m_algorithm) return;
  BodyState* a = BodyState::Of(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  BodyState* b = BodyState::Of(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  if (a->Frozen == b->Frozen) return;
  BodyState& frozen = a->Frozen ? *a : *b;
  BodyState& mover = a->Frozen ? *b : *a;
  if (!mover.Rb || !mover.Object->isActive()) return;
  const btRigidBody& o = *mover.Object;
  if (!o.hasContactResponse() || !frozen.Object->hasContactResponse()) return;
  // A kinematic body pushes with whatever speed code gives it.
  float wakeSpeed = o.isKinematicObject() ? 1e-3f : WakeSpeed;
  btVector3 up = Up();
  _pairManifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(_pairManifolds);
  for (int i = 0; i < _pairManifolds.size(); ++i) {
    const btPersistentManifold* m = _pairManifolds[i];
    bool moverFirst = m->getBody0() == &o;
    // A moving body under a frozen one no longer holds it still: it may slide away. One
    // landing on it, at any speed, is a load it did not bear when it froze: under it the
    // frozen body may give way, and it must bear it as a body, not as a wall.
    float upright = Upright(*m, up);
    bool moverBelow = moverFirst ? upright < -RestingNormal : upright > RestingNormal;
    bool moverAbove = moverFirst ? upright > RestingNormal : upright < -RestingNormal;
    if (moverBelow || (moverAbove && mover.CalmSeconds == 0)) {
      Thaw(frozen, true);
      return;
    }
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      const btVector3& at = moverFirst ? p.m_positionWorldOnA : p.m_positionWorldOnB;
      btVector3 v = o.getVelocityInLocalPoint(at - o.getCenterOfMassPosition());
      if (v.length2() > wakeSpeed * wakeSpeed) {
        Thaw(frozen, true);
        return;
      }
    }
  }
}

bool RestingBodyFreezer::UpdateCalm(float seconds) {
  _candidates.clear();
  float creepCos = std::cos(CreepAngle / 2);
  for (auto& bp : _bodies) {
    BodyState& b = *bp;
    if (!b.Object || !b.InWorld || b.Frozen || b.Rb->IsKinematic()) continue;
    const btRigidBody& o = *b.Object;
    // Asleep with its island: Bullet already skips it.
    if (!o.isActive()) {
      b.CalmSeconds = 0;
      continue;
    }
    const btTransform& pose = o.getWorldTransform();
    if (b.CalmSeconds == 0) b.CalmFrom = pose;
    bool calm = o.getLinearVelocity().length2() < LinearSleepThreshold * LinearSleepThreshold &&
                o.getAngularVelocity().length2() < AngularSleepThreshold * AngularSleepThreshold;
    // Creeping below the sleep speeds is motion all the same.
    calm = calm &&
           pose.getOrigin().distance2(b.CalmFrom.getOrigin()) < CreepDistance * CreepDistance &&
           std::fabs(pose.getRotation().dot(b.CalmFrom.getRotation())) > creepCos;
    if (!calm) {
      b.CalmSeconds = 0;
      b.CalmFrom = pose;
      continue;
    }
    b.CalmSeconds += seconds;
    b.Calm = true;
    _candidates.push_back(&b);
  }
  return !_candidates.empty();
}

bool RestingBodyFreezer::LostHolder(const BodyState& c) {
  if (c.CalmOnGround && !c.NearGround) return true;
  for (const BodyState* h : c.CalmHolders)
    if (std::find(c.Near.begin(), c.Near.end(), h) == c.Near.end()) return true;
  return false;
}

void RestingBodyFreezer::PickCandidates(float seconds) {
  for (BodyState* c : _candidates) {
    // Calm while held by something that has since gone says nothing of how it rests now (a
    // plank leaning on a post that slid away along it has not begun to fall yet): its calm
    // starts again. A holder is gone once no point of their contact is left at all: a
    // contact whose points drift a little past RestingGap and back, as in any settling
    // pile, is the same holder, and a body coming to touch it holds it no less.
    bool begins = c->CalmSeconds <= 1.5f * seconds;
    if (!begins && LostHolder(*c)) {
      c->CalmSeconds = 0;
      begins = true;
    }
    if (begins) {
      c->CalmHolders = c->Supports;
      c->CalmOnGround = c->OnStaticGround;
    }
    c->FreezeCandidate = c->CalmSeconds >= FreezeSeconds;
  }
}

void RestingBodyFreezer::FindSupports() {
  btVector3 up = Up();
  for (int i = 0; i < _dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    BodyState* a = BodyState::Of(m->getBody0());
    BodyState* b = BodyState::Of(m->getBody1());
    if (!a->Calm && !b->Calm) continue;
    if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()) continue;
    AddNear(*a, *b);
    AddNear(*b, *a);
    if (!Touching(*m)) continue;
    float upright = Upright(*m, up);
    AddSupport(*a, *b, upright);
    AddSupport(*b, *a, -upright);
  }
}

void RestingBodyFreezer::AddNear(BodyState& self, BodyState& other) {
  if (!self.Calm) return;
  if (other.Rb)
    self.Near.push_back(&other);
  else
    self.NearGround = true;
}

void RestingBodyFreezer::AddSupport(BodyState& self, BodyState& other, float upright) {
  // `other` lies above `self`: it is carried, not a support.
  if (!self.Calm || upright < -RestingNormal) return;
  bool below = upright > RestingNormal;
  if (!other.Rb) {
    self.OnStaticGround = self.OnStaticGround || below;
    return;
  }
  self.OnBody = self.OnBody || below;
  if (std::find(self.Supports.begin(), self.Supports.end(), &other) == self.Supports.end())
    self.Supports.push_back(&other);
}

void RestingBodyFreezer::AnchorSlowBodies() {
  constexpr float linear = AnchorSpeedFactor * LinearSleepThreshold;
  constexpr float angular = AnchorSpeedFactor * AngularSleepThreshold;
  for (auto& bp : _bodies) {
    BodyState& b = *bp;
    if (!b.Object || b.Frozen || !b.Rb || b.Rb->IsKinematic() || !b.Object->isActive()) continue;
    btRigidBody& o = *b.Object;
    bool slow = o.getLinearVelocity().length2() < linear * linear &&
                o.getAngularVelocity().length2() < angular * angular;
    int flags = o.getCollisionFlags();
    int anchored = slow ? flags | btCollisionObject::CF_HAS_FRICTION_ANCHOR
                        : flags & ~btCollisionObject::CF_HAS_FRICTION_ANCHOR;
    if (anchored != flags) o.setCollisionFlags(anchored);
  }
}

void RestingBodyFreezer::FreezeRestingBodies(float seconds) {
  AnchorSlowBodies();
  if (!_enabled) return;
  ReleaseWokenCarriers();
  if (!UpdateCalm(seconds)) return;
  FindSupports();
  PickCandidates(seconds);
  // A candidate freezes when it lies on something and everything that holds it, below or
  // beside it, is at rest or a candidate that freezes with it: candidates held by a body
  // that still moves drop out, and so, in turn, do those they held, until the rest hold
  // each other up. So a pile freezes from the ground up, and bodies leaning on each other
  // freeze together.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (BodyState* c : _candidates) {
      if (!c->FreezeCandidate || Held(*c)) continue;
      c->FreezeCandidate = false;
      dropped = true;
    }
  }
  for (BodyState* c : _candidates)
    if (c->FreezeCandidate) Freeze(*c);
  for (BodyState* c : _candidates) {
    c->Calm = false;
    c->FreezeCandidate = false;
    c->OnStaticGround = false;
    c->OnBody = false;
    c->Near.clear();
    c->NearGround = false;
    if (!c->Frozen) c->Supports.clear();
  }
}

bool RestingBodyFreezer::Held(const BodyState& c) {
  if (!c.OnStaticGround && !c.OnBody) return false;
  for (const BodyState* s : c.Supports) {
    bool resting = s->Frozen || s->FreezeCandidate ||
                   (s->InWorld && !s->Rb->IsKinematic() && !s->Object->isActive());
    if (!resting) return false;
  }
  return true;
}

void RestingBodyFreezer::ThawAll() {
  for (auto& b : _bodies)
    if (b->Frozen) Wake(*b);
}

size_t RestingBodyFreezer::FrozenCount() const {
  size_t n = 0;
  for (auto& b : _bodies) n += b->Frozen ? 1 : 0;
  return n;
}

void RestingBodyFreezer::WakeNeighbours(btCollisionObject* object) {
  struct Waker : btBroadphaseAabbCallback {
    RestingBodyFreezer* Freezer;
    btCollisionObject* Self;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (other == Self) return true;
      if (BodyState* b = BodyState::Of(other); b && b->Frozen)
        Freezer->Thaw(*b, true);
      else if (!other->isStaticOrKinematicObject())
        other->activate(true);
      return true;
    }
  } waker;
  waker.Freezer = this;
  waker.Self = object;
  btVector3 lo, hi;
  object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
  btVector3 pad(0.05f, 0.05f, 0.05f);
  _broadphase.aabbTest(lo - pad, hi + pad, waker);
}

}  // namespace engine
