#include "engine/physics/RestingBodyFreezer.h"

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

void RestingBodyFreezer::Freeze(BodyState& b) {
  btRigidBody& o = *b.Object;
  b.FrozenMass = 1 / o.getInvMass();
  b.FrozenInertia = o.getLocalInertia();
  o.setLinearVelocity(btVector3(0, 0, 0));
  o.setAngularVelocity(btVector3(0, 0, 0));
  o.setMassProps(0, btVector3(0, 0, 0));
  o.updateInertiaTensor();
  o.forceActivationState(ISLAND_SLEEPING);
  b.Frozen = true;
}

void RestingBodyFreezer::Thaw(BodyState& b, bool wakeResting) {
  if (!b.Frozen) return;
  b.Frozen = false;
  b.CalmSeconds = 0;
  btRigidBody& o = *b.Object;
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
}

void RestingBodyFreezer::Wake(BodyState& b) {
  Thaw(b, false);
  b.Object->activate(true);
  b.WakeResting = true;
  _wakeRestingPending = true;
}

void RestingBodyFreezer::WakeRestingBodies() {
  if (!_wakeRestingPending) return;
  _wakeRestingPending = false;
  btVector3 up = -_dynamics.getGravity();
  if (up.length2() > 0) {
    up.normalize();
    for (bool woke = true; woke;) {
      woke = false;
      for (int i = 0; i < _dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        BodyState* a = BodyState::Of(m->getBody0());
        BodyState* b = BodyState::Of(m->getBody1());
        if (!(a->WakeResting && b->Frozen) && !(b->WakeResting && a->Frozen)) continue;
        // The normal on the second body points towards the first.
        float upright = 0;
        for (int k = 0; k < n; ++k) upright += m->getContactPoint(k).m_normalWorldOnB.dot(up);
        upright /= static_cast<float>(n);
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
  // A kinematic body pushes with whatever speed code gives it.
  float wakeSpeed = o.isKinematicObject() ? 1e-3f : WakeSpeed;
  _pairManifolds.resize(0);
  pair.m_algorithm->getAllContactManifolds(_pairManifolds);
  for (int i = 0; i < _pairManifolds.size(); ++i) {
    const btPersistentManifold* m = _pairManifolds[i];
    bool moverFirst = m->getBody0() == &o;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      const btVector3& at = moverFirst ? p.m_positionWorldOnA : p.m_positionWorldOnB;
      btVector3 v = o.getVelocityInLocalPoint(at - o.getCenterOfMassPosition());
      if (v.length2() > wakeSpeed * wakeSpeed) {
        Thaw(frozen, false);
        return;
      }
    }
  }
}

void RestingBodyFreezer::FreezeRestingBodies(float seconds) {
  if (!_enabled) return;
  for (auto& bp : _bodies) {
    BodyState& b = *bp;
    if (!b.Object || !b.InWorld || b.Frozen || b.Rb->IsKinematic()) continue;
    const btRigidBody& o = *b.Object;
    // Asleep with its island: Bullet already skips it.
    if (!o.isActive()) {
      b.CalmSeconds = 0;
      continue;
    }
    bool calm = o.getLinearVelocity().length2() < LinearSleepThreshold * LinearSleepThreshold &&
                o.getAngularVelocity().length2() < AngularSleepThreshold * AngularSleepThreshold;
    b.CalmSeconds = calm ? b.CalmSeconds + seconds : 0;
    if (b.CalmSeconds >= FreezeSeconds) Freeze(b);
  }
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
