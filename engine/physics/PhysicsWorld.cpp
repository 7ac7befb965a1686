#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/BodyState.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CoherentConvexAlgorithm.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/ContactRowSolver.h"
#include "engine/physics/ProxyPairCache.h"
#include "engine/physics/RestingBodyFreezer.h"
#include "engine/physics/ShapeBuilder.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// Bullet puts a pile to sleep when its bodies stay below the sleep speeds for this long.
constexpr float kDeactivationSeconds = 1.0f;
// Enough to stop round bodies rolling across the floor within a second or two. Between two
// polyhedra (hulls, boxes) there is none: they stop on their faces anyway, and rolling
// friction would hold them propped on an edge of one another, where they do not rest (a
// pile rested so slumps once woken).
constexpr float kRollingFriction = 0.1f;
// A pile of small objects converges in fewer iterations than Bullet's default 10.
constexpr int kSolverIterations = 7;
// Longest ray Bullet is asked to cast; longer ones lose precision for nothing.
constexpr float kMaxRayLength = 1e5f;

bool SamePose(const Vector3& a, const Quaternion& qa, const Vector3& b, const Quaternion& qb,
              float tolerance) {
  return glm::length(a - b) <= tolerance && std::fabs(glm::dot(qa, qb)) >= 1 - tolerance;
}

// Takes `state` out of `list` by swapping the last one into its place: a level releasing
// its objects one by one then costs a scan of addresses per object, not a shift of every
// state behind it (their order carries no meaning).
template <typename T>
void EraseState(std::vector<std::unique_ptr<T>>& list, const T* state) {
  auto at =
      std::find_if(list.begin(), list.end(), [state](const auto& s) { return s.get() == state; });
  if (at == list.end()) return;
  std::swap(*at, list.back());
  list.pop_back();
}

// Bullet's damping is the fraction of speed lost per second.
float DragToDamping(float drag) {
  return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

// Bullet's world with one repair. The contacts it predicts for fast bodies (continuous
// collision) stay in the dispatcher's manifold list from one step until the start of the
// next, and removing a body does not drop its predicted contacts: whoever walks the manifolds
// between two steps (the resting-body freezer does) would meet a body that may be freed. A
// body leaving the world takes its predicted contacts with it here.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void ForgetPredictedContacts(const btCollisionObject* object) {
    for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
      btPersistentManifold* m = m_predictiveManifolds[i];
      if (m->getBody0() != object && m->getBody1() != object) continue;
      m_predictiveManifolds.swap(i, m_predictiveManifolds.size() - 1);
      m_predictiveManifolds.pop_back();
      m_dispatcher1->releaseManifold(m);
    }
  }
};

// Bullet's configuration with room in its pool for the engine's own convex algorithm.
btDefaultCollisionConstructionInfo ConfigInfo() {
  btDefaultCollisionConstructionInfo info;
  info.m_customCollisionAlgorithmMaxElementSize = sizeof(CoherentConvexAlgorithm);
  return info;
}

// Bullet's penetration solver for convex pairs, as its own convex algorithm uses it.
btConvexPenetrationDepthSolver* ConvexPenetrationSolver(btDefaultCollisionConfiguration& config) {
  auto* bullets =
      static_cast<btConvexConvexAlgorithm::CreateFunc*>(config.getCollisionAlgorithmCreateFunc(
          CUSTOM_POLYHEDRAL_SHAPE_TYPE, CUSTOM_POLYHEDRAL_SHAPE_TYPE));
  return bullets->m_pdSolver;
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration Config{ConfigInfo()};
  CoherentConvexAlgorithm::CreateFunc HullPairs{ConvexPenetrationSolver(Config)};
  RestingBodyFreezer::Dispatcher Dispatcher{&Config};
  ProxyPairCache PairCache;
  btDbvtBroadphase Broadphase{&PairCache};
  ContactRowSolver Solver;
  DynamicsWorld Dynamics{&Dispatcher, &Broadphase, &Solver, &Config};
  std::vector<std::unique_ptr<ColliderState>> Colliders;
  std::vector<std::unique_ptr<BodyState>> Bodies;
  // Every collider looks up its body before each step: a pile would make a list scan square.
  std::unordered_map<const RigidBody*, BodyState*> BodyOf;
  std::unordered_map<const Collider*, ColliderState*> ColliderOf;
  // Counts the bodies registered and unregistered: a collider's nearest body can change.
  uint64_t BodiesVersion = 1;
  std::array<uint32_t, 32> Matrix;
  ShapeBuilder Shapes;
  RestingBodyFreezer Freezer{Dynamics, Dispatcher, Broadphase, Bodies};

  Impl() {
    Matrix.fill(Layers::All);
    // Hulls against hulls and against boxes (the ground, walls, box colliders) skip their
    // narrowphase while they stay where they were tested.
    Dispatcher.registerCollisionCreateFunc(CUSTOM_POLYHEDRAL_SHAPE_TYPE,
                                           CUSTOM_POLYHEDRAL_SHAPE_TYPE, &HullPairs);
    Dispatcher.registerCollisionCreateFunc(CUSTOM_POLYHEDRAL_SHAPE_TYPE, BOX_SHAPE_PROXYTYPE,
                                           &HullPairs);
    Dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CUSTOM_POLYHEDRAL_SHAPE_TYPE,
                                           &HullPairs);
    Dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Sleeping bodies keep their bounds; whoever moves one outside a step updates them.
    Dynamics.setForceUpdateAllAabbs(false);
    Broadphase.m_deferedcollide = true;
    Dynamics.getSolverInfo().m_numIterations = kSolverIterations;
    // Friction along both directions of a contact's plane, not only the one it slides in:
    // a settling pile then stops sooner and does not creep sideways, so it rests where it
    // will stay.
    Dynamics.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    // Bullet keeps this one setting process-wide; every world here wants the same.
    gDeactivationTime = kDeactivationSeconds;
  }

  ~Impl() {
    for (auto& b : Bodies) RemoveFromWorld(*b, false);
    for (auto& c : Colliders)
      if (c->OwnStatic) RemoveFromWorld(*c->OwnStatic, false);
  }

  ColliderState* Find(const Collider* c) const {
    auto found = ColliderOf.find(c);
    return found == ColliderOf.end() ? nullptr : found->second;
  }
  BodyState* Find(const RigidBody* rb) const {
    auto found = BodyOf.find(rb);
    return found == BodyOf.end() ? nullptr : found->second;
  }

  void RemoveFromWorld(BodyState& b, bool wake = true) {
    if (!b.InWorld) return;
    // Out of the world a body is never frozen, so it enters again as what it is.
    Freezer.Thaw(b, false);
    if (wake) Freezer.WakeNeighbours(b.Object.get());
    Dynamics.ForgetPredictedContacts(b.Object.get());
    Dynamics.removeRigidBody(b.Object.get());
    b.InWorld = false;
  }

  void Detach(ColliderState& cs) {
    BodyState* b = cs.Body;
    cs.Body = nullptr;
    cs.Owner->_attachedBody = nullptr;
    if (!b) return;
    if (b == cs.OwnStatic.get()) {
      RemoveFromWorld(*b);
      cs.OwnStatic.reset();
      return;
    }
    std::erase(b->Colliders, &cs);
    // Its shape may sit in the body's compound: take the body out until it is rebuilt.
    RemoveFromWorld(*b);
    b->Children.clear();
    b->Dirty = true;
  }

  void Attach(ColliderState& cs, BodyState* body) {
    if (body) {
      body->Colliders.push_back(&cs);
      cs.Body = body;
      cs.Owner->_attachedBody = body->Rb;
      RemoveFromWorld(*body);
      body->Dirty = true;
      return;
    }
    cs.OwnStatic = std::make_unique<BodyState>();
    cs.OwnStatic->StaticCollider = &cs;
    cs.OwnStatic->Colliders.push_back(&cs);
    cs.Body = cs.OwnStatic.get();
  }

  // The transform of the body `cs` is attached to; null for a static collider.
  static const Transform* BodyTransform(const ColliderState& cs) {
    return cs.Body && cs.Body->Rb ? &cs.Body->Rb->GetTransform() : nullptr;
  }

  // Whether `cs` is still attached where the last sync left it, at the same place in its
  // body: no body came or went since, and nothing between it and its body (or the root,
  // for a static collider) moved or changed parent. Then neither the nearest body above
  // it nor its pose relative to that body can have changed, and the walk up its parents
  // with a type test of every component, and the relative pose, are skipped.
  bool Placed(const ColliderState& cs) const {
    return cs.Body && cs.SeenBodies == BodiesVersion &&
           cs.Owner->GetTransform().ChangeStamp(BodyTransform(cs)) <= cs.SeenStamp;
  }

  // The nearest enabled body on the collider's object or above it.
  BodyState* OwnerBody(const Collider& c) const {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
      for (auto& comp : t->Object().Components()) {
        auto* rb = dynamic_cast<RigidBody*>(comp.get());
        if (rb && rb->_physics) return Find(rb);
      }
    }
    return nullptr;
  }

  // The collider's placement in its body's frame: relative pose, then its centre.
  btTransform ColliderOffset(const ColliderState& cs) const {
    Vector3 center = cs.Owner->Center() * cs.Owner->GetTransform().LossyScale();
    return Pose(cs.RelativePosition, cs.RelativeRotation) *
           btTransform(btQuaternion::getIdentity(), ToBt(center));
  }

  void RelativePose(const ColliderState& cs, const BodyState& b, Vector3& pos,
                    Quaternion& rot) const {
    if (!b.Rb || &b.Rb->Object() == &cs.Owner->Object()) {
      pos = Vector3(0);
      rot = Quaternion(1, 0, 0, 0);
      return;
    }
    const Transform& bt = b.Rb->GetTransform();
    const Transform& ct = cs.Owner->GetTransform();
    Quaternion inv = glm::inverse(bt.Rotation());
    pos = inv * (ct.Position() - bt.Position());
    rot = glm::normalize(inv * ct.Rotation());
  }

  // Whether one of the body's shapes is a sphere or a capsule, which would roll on for ever.
  static bool Round(const BodyState& b) {
    for (const ColliderState* cs : b.Children)
      if (dynamic_cast<const SphereCollider*>(cs->Owner) ||
          dynamic_cast<const CapsuleCollider*>(cs->Owner))
        return true;
    return false;
  }

  // Remakes the Bullet object of `b` from its colliders and settings, keeping its motion.
  void Rebuild(BodyState& b) {
    b.Dirty = false;
    Vector3 velocity{0}, angular{0};
    bool wasAwake = true;
    if (b.Object) {
      velocity = FromBt(b.Object->getLinearVelocity());
      angular = FromBt(b.Object->getAngularVelocity());
      // A frozen body comes back awake, so that a changed setting (gravity, mass) shows.
      wasAwake = b.Object->isActive() || b.Frozen;
    } else if (b.Rb) {
      velocity = b.Rb->_velocity;
      angular = b.Rb->_angularVelocity;
    }
    RemoveFromWorld(b);
    b.CalmSeconds = 0;
    b.Object.reset();
    b.Compound.reset();
    b.Children.clear();

    bool forBody = b.Rb != nullptr;
    for (ColliderState* cs : b.Colliders) {
      Vector3 scale = cs->Owner->GetTransform().LossyScale();
      if (!cs->Shape || cs->BuiltVersion != cs->Owner->ShapeVersion() || cs->BuiltScale != scale ||
          cs->BuiltForBody != forBody)
        Shapes.Build(*cs, forBody);
      RelativePose(*cs, b, cs->RelativePosition, cs->RelativeRotation);
      if (cs->Shape) b.Children.push_back(cs);
    }
    if (!b.Rb && b.Children.empty()) return;  // a static collider without a shape

    btCollisionShape* shape = nullptr;
    bool trigger = !b.Children.empty();
    for (ColliderState* cs : b.Children) trigger = trigger && cs->Owner->IsTrigger();
    if (b.Children.size() == 1) {
      shape = b.Children[0]->Shape.get();
      b.ShapeOffset = ColliderOffset(*b.Children[0]);
    } else if (b.Children.empty()) {
      if (!b.Empty) b.Empty = std::make_unique<btEmptyShape>();
      shape = b.Empty.get();
      b.ShapeOffset = btTransform::getIdentity();
    } else {
      b.Compound = std::make_unique<btCompoundShape>(b.Children.size() > 8);
      for (ColliderState* cs : b.Children)
        b.Compound->addChildShape(ColliderOffset(*cs), cs->Shape.get());
      shape = b.Compound.get();
      b.ShapeOffset = btTransform::getIdentity();
    }

    RigidBody* rb = b.Rb;
    bool dynamic = rb && !rb->_isKinematic;
    float mass = dynamic ? rb->_mass : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic && !b.Children.empty()) shape->calculateLocalInertia(mass, inertia);
    if (dynamic && b.Children.empty()) inertia = btVector3(mass, mass, mass) * 0.1f;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    const Transform& t = b.OwnerTransform();
    b.LastPosition = t.Position();
    b.LastRotation = t.Rotation();
    b.SeenStamp = 0;
    info.m_startWorldTransform = Pose(b.LastPosition, b.LastRotation) * b.ShapeOffset;
    ColliderState* first = b.Children.empty() ? nullptr : b.Children[0];
    info.m_friction = first ? first->Owner->Friction() : 0.6f;
    info.m_restitution = first ? first->Owner->Bounciness() : 0.0f;
    info.m_linearSleepingThreshold = RestingBodyFreezer::LinearSleepThreshold;
    info.m_angularSleepingThreshold = RestingBodyFreezer::AngularSleepThreshold;
    // Rolling resistance lets round bodies stop instead of rolling on for ever.
    // Bullet's rolling friction of a contact is each side's rolling friction times the
    // other's friction, summed: given to static and kinematic objects and to round bodies,
    // it stops bodies rolling on the ground and balls rolling on anything, while two
    // polyhedra (hulls, boxes) touch without it.
    float rolling = !dynamic || Round(b) ? kRollingFriction : 0.0f;
    info.m_rollingFriction = rolling;
    info.m_spinningFriction = rolling;
    if (rb) {
      info.m_linearDamping = DragToDamping(rb->_drag);
      info.m_angularDamping = DragToDamping(rb->_angularDrag);
    }
    b.Object = std::make_unique<btRigidBody>(info);
    btRigidBody& o = *b.Object;
    o.setUserPointer(&b);
    int flags = o.getCollisionFlags();
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (rb && rb->_isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setCollisionFlags(flags);
    if (rb && rb->_isKinematic) o.setActivationState(DISABLE_DEACTIVATION);
    if (dynamic) {
      if (!rb->_useGravity) {
        o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        o.setGravity(btVector3(0, 0, 0));
      }
      auto c = static_cast<int32_t>(rb->_constraints);
      o.setLinearFactor(btVector3(c & 2 ? 0 : 1, c & 4 ? 0 : 1, c & 8 ? 0 : 1));
      o.setAngularFactor(btVector3(c & 16 ? 0 : 1, c & 32 ? 0 : 1, c & 64 ? 0 : 1));
      o.setLinearVelocity(ToBt(velocity));
      o.setAngularVelocity(ToBt(angular));
      // Small, fast bodies sweep a sphere along their motion so they never tunnel.
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 half = (hi - lo) * 0.5f;
      float thinnest = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
      o.setCcdMotionThreshold(thinnest);
      o.setCcdSweptSphereRadius(thinnest * 0.8f);
      if (!wasAwake) o.setActivationState(ISLAND_SLEEPING);
    }
    UpdateFilter(b);
    Dynamics.addRigidBody(&o, b.Group, b.Mask);
    b.InWorld = true;
    if (!dynamic && !trigger) Freezer.WakeNeighbours(&o);
  }

  // Recomputes the collision group and mask from the colliders' layers; true on change.
  bool UpdateFilter(BodyState& b) {
    uint32_t group = 0, mask = 0;
    for (ColliderState* cs : b.Children) {
      group |= Layers::Mask(cs->Layer);
      mask |= Matrix[static_cast<size_t>(cs->Layer & 31)];
    }
    if (b.Children.empty() && b.Rb) {
      int layer = b.Rb->Object().Layer() & 31;
      group = Layers::Mask(layer);
      mask = Matrix[static_cast<size_t>(layer)];
    }
    int g = static_cast<int>(group), m = static_cast<int>(mask);
    if (g == b.Group && m == b.Mask) return false;
    b.Group = g;
    b.Mask = m;
    return true;
  }

  void Sync(bool forStep) {
    for (auto& csp : Colliders) {
      ColliderState& cs = *csp;
      cs.Layer = cs.Owner->Object().Layer();
      const Transform& ct = cs.Owner->GetTransform();
      bool placed = Placed(cs);
      if (!placed) {
        BodyState* wanted = OwnerBody(*cs.Owner);
        BodyState* current = cs.Body == cs.OwnStatic.get() ? nullptr : cs.Body;
        if (!cs.Body || wanted != current) {
          Detach(cs);
          Attach(cs, wanted);
        }
      }
      BodyState& b = *cs.Body;
      uint64_t chain = ct.ChangeStamp();
      bool scaled = chain > cs.SeenScaleStamp && cs.BuiltScale != ct.LossyScale();
      if (cs.BuiltVersion != cs.Owner->ShapeVersion() || scaled) {
        b.Dirty = true;
      } else if (b.Rb && !b.Dirty && !placed) {
        Vector3 p;
        Quaternion q;
        RelativePose(cs, b, p, q);
        if (!SamePose(p, q, cs.RelativePosition, cs.RelativeRotation, 1e-4f)) b.Dirty = true;
      }
      cs.SeenBodies = BodiesVersion;
      cs.SeenStamp = ct.ChangeStamp(BodyTransform(cs));
      cs.SeenScaleStamp = chain;
    }
    for (auto& b : Bodies) SyncBody(*b, forStep);
    for (auto& cs : Colliders)
      if (cs->OwnStatic) SyncBody(*cs->OwnStatic, forStep);
  }

  void SyncBody(BodyState& b, bool forStep) {
    if (b.Dirty) Rebuild(b);
    if (!b.Object) return;
    if (UpdateFilter(b) && b.InWorld) {
      // What it touched may have rested on it, and loses its contacts with it here.
      Freezer.WakeNeighbours(b.Object.get());
      // Thawed first: Bullet files a body as static or moving when it enters.
      if (b.Rb) Freezer.Wake(b);
      Dynamics.removeRigidBody(b.Object.get());
      Dynamics.addRigidBody(b.Object.get(), b.Group, b.Mask);
      b.Object->activate(true);
    }
    const Transform& t = b.OwnerTransform();
    RigidBody* rb = b.Rb;
    bool moving = rb && forStep && (rb->_movePosition || rb->_moveRotation);
    // Nothing on the owner's chain changed since its pose was last taken: still in place.
    uint64_t stamp = t.ChangeStamp();
    if (!moving && stamp <= b.SeenStamp) return;
    if (!moving) b.SeenStamp = stamp;
    Vector3 pos = t.Position();
    Quaternion rot = t.Rotation();
    if (moving) {
      if (rb->_movePosition) pos = *rb->_movePosition;
      if (rb->_moveRotation) rot = *rb->_moveRotation;
    }
    if (pos == b.LastPosition && rot == b.LastRotation) return;
    btRigidBody& o = *b.Object;
    // Teleported: what rested on it at its old place must not stay hanging there.
    if (b.InWorld && (!rb || !rb->_isKinematic)) Freezer.WakeNeighbours(&o);
    o.setWorldTransform(Pose(pos, rot) * b.ShapeOffset);
    if (!rb || !rb->_isKinematic) {
      // A teleport: no sweep from the old place, and the new place is seen at once.
      o.setInterpolationWorldTransform(o.getWorldTransform());
      if (rb) Freezer.Wake(b);
    }
    if (b.InWorld) Dynamics.updateSingleAabb(&o);
    if (!rb) Freezer.WakeNeighbours(&o);
    b.LastPosition = pos;
    b.LastRotation = rot;
  }

  void WriteBack() {
    for (auto& bp : Bodies) {
      BodyState& b = *bp;
      RigidBody* rb = b.Rb;
      bool moved = rb->_movePosition || rb->_moveRotation;
      rb->_movePosition.reset();
      rb->_moveRotation.reset();
      if (!b.Object || !b.InWorld) continue;
      if (rb->_isKinematic && !moved) continue;
      if (!rb->_isKinematic && !b.Object->isActive() && !moved) continue;
      btTransform pose = b.Object->getWorldTransform() * b.ShapeOffset.inverse();
      Transform& t = rb->GetTransform();
      t.SetPosition(FromBt(pose.getOrigin()));
      t.SetRotation(FromBt(pose.getRotation()));
      b.LastPosition = t.Position();
      b.LastRotation = t.Rotation();
      b.SeenStamp = t.ChangeStamp();
    }
  }

  ColliderState* HitCollider(const btCollisionObject* object, int childIndex) const {
    auto* b = static_cast<BodyState*>(object->getUserPointer());
    if (!b || b->Children.empty()) return nullptr;
    if (b->Compound) {
      if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->Children.size()) return nullptr;
      return b->Children[static_cast<size_t>(childIndex)];
    }
    return b->Children[0];
  }
};

PhysicsWorld::PhysicsWorld(World& world) : _world(world), _impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  for (auto& c : _impl->Colliders) c->Owner->_physics = nullptr;
  for (auto& b : _impl->Bodies) b->Rb->_physics = nullptr;
}

void PhysicsWorld::OnPhysics(float deltaTime) {
  float step = _world.GetTime().FixedDeltaTime;
  if (!(step > 0)) return;
  _accumulator += deltaTime;
  int steps = 0;
  // The small allowance keeps frames of exactly one fixed step from skipping a step.
  while (_accumulator >= step - 1e-6 && steps < _maxSubSteps) {
    Simulate(step);
    _accumulator -= step;
    ++steps;
  }
  if (_accumulator > step) _accumulator = step;
  if (_accumulator < 0) _accumulator = 0;
}

void PhysicsWorld::Simulate(float seconds) {
  _impl->Sync(true);
  _impl->Freezer.WakeRestingBodies();
  _impl->Freezer.SetInStep(true);
  _impl->Dynamics.stepSimulation(seconds, 0, seconds);
  _impl->Freezer.SetInStep(false);
  _impl->WriteBack();
  _impl->Freezer.FreezeRestingBodies(seconds);
}

void PhysicsWorld::SetFreezeRestingBodies(bool freeze) {
  _impl->Freezer.SetEnabled(freeze);
}

bool PhysicsWorld::FreezeRestingBodies() const {
  return _impl->Freezer.Enabled();
}

size_t PhysicsWorld::FrozenBodyCount() const {
  return _impl->Freezer.FrozenCount();
}

void PhysicsWorld::SyncTransforms() {
  _impl->Sync(false);
}

Vector3 PhysicsWorld::Gravity() const {
  return FromBt(_impl->Dynamics.getGravity());
}

void PhysicsWorld::SetGravity(const Vector3& gravity) {
  _impl->Dynamics.setGravity(ToBt(gravity));
  // Bodies copy the world's gravity when they enter; give it to those already in.
  for (auto& b : _impl->Bodies) {
    if (!b->Object || (b->Object->getFlags() & BT_DISABLE_WORLD_GRAVITY)) continue;
    _impl->Freezer.Thaw(*b, false);
    b->Object->setGravity(ToBt(gravity));
    b->Object->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Error("IgnoreLayerCollision: layers {} and {} must lie in 0..31", a, b);
    return;
  }
  auto& m = _impl->Matrix;
  if (ignore) {
    m[static_cast<size_t>(a)] &= ~Layers::Mask(b);
    m[static_cast<size_t>(b)] &= ~Layers::Mask(a);
  } else {
    m[static_cast<size_t>(a)] |= Layers::Mask(b);
    m[static_cast<size_t>(b)] |= Layers::Mask(a);
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (_impl->Matrix[static_cast<size_t>(a)] & Layers::Mask(b)) == 0;
}

namespace {
struct RayHitRecord {
  ColliderState* Collider;
  float Fraction;
  btVector3 Normal;
};

// Collects hits on colliders whose own layer is in the mask (a compound's children may
// sit on different layers than the body).
struct MaskedRayCallback : btCollisionWorld::RayResultCallback {
  const PhysicsWorld::Impl* World = nullptr;
  uint32_t LayerMask = 0;
  bool All = false;
  std::vector<RayHitRecord> Hits;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & LayerMask) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* cs = World->HitCollider(r.m_collisionObject, child);
    if (!cs || !(Layers::Mask(cs->Layer) & LayerMask)) return m_closestHitFraction;
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (All) {
      for (auto& h : Hits) {
        if (h.Collider != cs) continue;
        if (r.m_hitFraction < h.Fraction) h = {cs, r.m_hitFraction, n};
        return m_closestHitFraction;
      }
      Hits.push_back({cs, r.m_hitFraction, n});
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;
    }
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      Hits.assign(1, {cs, r.m_hitFraction, n});
    }
    return m_closestHitFraction;
  }
};
}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance,
                                                 uint32_t layerMask) {
  std::vector<RaycastHit> out;
  float dirLength = glm::length(ray.Direction);
  if (!(dirLength > 0) || !(maxDistance > 0) || layerMask == 0) return out;
  _impl->Sync(false);
  float length = std::min(maxDistance, kMaxRayLength);
  Vector3 dir = ray.Direction / dirLength;
  btVector3 from = ToBt(ray.Origin), to = ToBt(ray.Origin + dir * length);
  MaskedRayCallback cb;
  cb.World = _impl.get();
  cb.LayerMask = layerMask;
  cb.All = true;
  _impl->Dynamics.rayTest(from, to, cb);
  for (const RayHitRecord& h : cb.Hits) {
    RaycastHit hit;
    hit.Collider = h.Collider->Owner;
    hit.Distance = h.Fraction * length;
    hit.Point = ray.Origin + dir * hit.Distance;
    hit.Normal = glm::normalize(FromBt(h.Normal));
    hit.Rigidbody = h.Collider->Body ? h.Collider->Body->Rb : nullptr;
    hit.Transform = hit.Rigidbody ? &hit.Rigidbody->GetTransform() : &hit.Collider->GetTransform();
    out.push_back(hit);
  }
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.Distance < b.Distance; });
  return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                uint32_t layerMask) {
  float dirLength = glm::length(ray.Direction);
  if (!(dirLength > 0) || !(maxDistance > 0) || layerMask == 0) return std::nullopt;
  _impl->Sync(false);
  float length = std::min(maxDistance, kMaxRayLength);
  Vector3 dir = ray.Direction / dirLength;
  MaskedRayCallback cb;
  cb.World = _impl.get();
  cb.LayerMask = layerMask;
  _impl->Dynamics.rayTest(ToBt(ray.Origin), ToBt(ray.Origin + dir * length), cb);
  if (cb.Hits.empty()) return std::nullopt;
  const RayHitRecord& h = cb.Hits[0];
  RaycastHit hit;
  hit.Collider = h.Collider->Owner;
  hit.Distance = h.Fraction * length;
  hit.Point = ray.Origin + dir * hit.Distance;
  hit.Normal = glm::normalize(FromBt(h.Normal));
  hit.Rigidbody = h.Collider->Body ? h.Collider->Body->Rb : nullptr;
  hit.Transform = hit.Rigidbody ? &hit.Rigidbody->GetTransform() : &hit.Collider->GetTransform();
  return hit;
}

namespace {
// The nearest contact of a swept shape, skipping the body that sweeps and objects that
// carry nothing (triggers).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* Self = nullptr;
  int ChildIndex = -1;

  SweepCallback() : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == Self || !other->hasContactResponse()) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    if (r.m_hitFraction < m_closestHitFraction)
      ChildIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};
}  // namespace

std::optional<RaycastHit> PhysicsWorld::SweepTest(const RigidBody& body, const Vector3& direction,
                                                  float maxDistance) {
  float dirLength = glm::length(direction);
  if (!(dirLength > 0) || !(maxDistance > 0)) return std::nullopt;
  _impl->Sync(false);
  BodyState* b = _impl->Find(&body);
  if (!b || !b->Object || !b->InWorld) return std::nullopt;
  const btRigidBody& o = *b->Object;
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 travel = ToBt(direction / dirLength * length);
  std::optional<RaycastHit> best;
  auto sweep = [&](const btCollisionShape* shape, const btTransform& from) {
    if (!shape->isConvex()) return;
    SweepCallback cb;
    cb.Self = &o;
    cb.m_collisionFilterGroup = b->Group;
    cb.m_collisionFilterMask = b->Mask;
    btTransform to(from.getBasis(), from.getOrigin() + travel);
    _impl->Dynamics.convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, cb);
    if (!cb.hasHit()) return;
    float distance = cb.m_closestHitFraction * length;
    if (best && best->Distance <= distance) return;
    ColliderState* cs = _impl->HitCollider(cb.m_hitCollisionObject, cb.ChildIndex);
    if (!cs) return;
    RaycastHit hit;
    hit.Collider = cs->Owner;
    hit.Distance = distance;
    hit.Point = FromBt(cb.m_hitPointWorld);
    hit.Normal = FromBt(cb.m_hitNormalWorld);
    if (glm::length(hit.Normal) > 0) hit.Normal = glm::normalize(hit.Normal);
    hit.Rigidbody = cs->Body ? cs->Body->Rb : nullptr;
    hit.Transform = hit.Rigidbody ? &hit.Rigidbody->GetTransform() : &cs->Owner->GetTransform();
    best = hit;
  };
  if (b->Compound) {
    for (int i = 0; i < b->Compound->getNumChildShapes(); ++i)
      sweep(b->Compound->getChildShape(i),
            o.getWorldTransform() * b->Compound->getChildTransform(i));
  } else {
    sweep(o.getCollisionShape(), o.getWorldTransform());
  }
  return best;
}

size_t PhysicsWorld::ObjectCount() const {
  return static_cast<size_t>(_impl->Dynamics.getNumCollisionObjects());
}

size_t PhysicsWorld::AwakeBodyCount() const {
  size_t n = 0;
  for (auto& b : _impl->Bodies)
    if (b->Object && b->InWorld && !b->Rb->_isKinematic && b->Object->isActive()) ++n;
  return n;
}

void PhysicsWorld::Register(Collider* collider) {
  if (collider->_physics == this) return;
  VELMOTH_ASSERT(!collider->_physics, "collider registered with another world");
  collider->_physics = this;
  auto cs = std::make_unique<ColliderState>();
  cs->Owner = collider;
  _impl->ColliderOf[collider] = cs.get();
  _impl->Colliders.push_back(std::move(cs));
}

void PhysicsWorld::Unregister(Collider* collider) {
  if (collider->_physics != this) return;
  collider->_physics = nullptr;
  ColliderState* cs = _impl->Find(collider);
  if (!cs) return;
  _impl->Detach(*cs);
  _impl->ColliderOf.erase(collider);
  EraseState(_impl->Colliders, cs);
}

void PhysicsWorld::MarkDirty(Collider* collider) {
  // Shape versions are compared at the next sync; nothing to do at once.
  (void)collider;
}

void PhysicsWorld::Register(RigidBody* body) {
  if (body->_physics == this) return;
  VELMOTH_ASSERT(!body->_physics, "rigid body registered with another world");
  body->_physics = this;
  auto b = std::make_unique<BodyState>();
  b->Rb = body;
  _impl->BodyOf[body] = b.get();
  ++_impl->BodiesVersion;
  _impl->Bodies.push_back(std::move(b));
}

void PhysicsWorld::Unregister(RigidBody* body) {
  if (body->_physics != this) return;
  body->_physics = nullptr;
  BodyState* found = _impl->Find(body);
  if (!found) return;
  BodyState& b = *found;
  _impl->RemoveFromWorld(b);
  // Its colliders find their new owner (a body above, or none) at the next sync.
  for (ColliderState* cs : b.Colliders) {
    cs->Body = nullptr;
    cs->Owner->_attachedBody = nullptr;
  }
  _impl->BodyOf.erase(body);
  ++_impl->BodiesVersion;
  EraseState(_impl->Bodies, &b);
}

void PhysicsWorld::MarkDirty(RigidBody* body) {
  if (BodyState* b = _impl->Find(body)) b->Dirty = true;
}

Aabb PhysicsWorld::ColliderBounds(const Collider& collider) {
  _impl->Sync(false);
  ColliderState* cs = _impl->Find(&collider);
  Aabb box;
  if (!cs || !cs->Body || !cs->Body->Object || !cs->Shape) return box;
  BodyState& b = *cs->Body;
  btTransform world = b.Object->getWorldTransform();
  if (b.Compound) {
    for (size_t i = 0; i < b.Children.size(); ++i)
      if (b.Children[i] == cs) world = world * b.Compound->getChildTransform(static_cast<int>(i));
  }
  btVector3 lo, hi;
  cs->Shape->getAabb(world, lo, hi);
  box.Encapsulate(FromBt(lo));
  box.Encapsulate(FromBt(hi));
  return box;
}

Vector3 PhysicsWorld::BodyVelocity(const RigidBody& body) const {
  BodyState* b = _impl->Find(&body);
  return b && b->Object ? FromBt(b->Object->getLinearVelocity()) : body._velocity;
}

void PhysicsWorld::SetBodyVelocity(RigidBody& body, const Vector3& velocity) {
  BodyState* b = _impl->Find(&body);
  if (!b || !b->Object || body._isKinematic) return;
  _impl->Freezer.Wake(*b);
  b->Object->setLinearVelocity(ToBt(velocity));
}

Vector3 PhysicsWorld::BodyAngularVelocity(const RigidBody& body) const {
  BodyState* b = _impl->Find(&body);
  return b && b->Object ? FromBt(b->Object->getAngularVelocity()) : body._angularVelocity;
}

void PhysicsWorld::SetBodyAngularVelocity(RigidBody& body, const Vector3& velocity) {
  BodyState* b = _impl->Find(&body);
  if (!b || !b->Object || body._isKinematic) return;
  _impl->Freezer.Wake(*b);
  b->Object->setAngularVelocity(ToBt(velocity));
}

void PhysicsWorld::AddBodyForce(RigidBody& body, const Vector3& v, ForceMode mode, bool torque) {
  BodyState* b = _impl->Find(&body);
  if (!b || b->Dirty) _impl->Sync(false);
  b = _impl->Find(&body);
  if (!b || !b->Object || body._isKinematic) return;
  btRigidBody& o = *b->Object;
  btVector3 bv = ToBt(v);
  _impl->Freezer.Wake(*b);
  if (!torque) {
    switch (mode) {
      case ForceMode::Force:
        o.applyCentralForce(bv);
        break;
      case ForceMode::Acceleration:
        o.applyCentralForce(bv * body._mass);
        break;
      case ForceMode::Impulse:
        o.applyCentralImpulse(bv);
        break;
      case ForceMode::VelocityChange:
        o.setLinearVelocity(o.getLinearVelocity() + bv);
        break;
    }
    return;
  }
  switch (mode) {
    case ForceMode::Force:
      o.applyTorque(bv);
      break;
    case ForceMode::Acceleration:
      o.applyTorque(o.getInvInertiaTensorWorld().inverse() * bv);
      break;
    case ForceMode::Impulse:
      o.applyTorqueImpulse(bv);
      break;
    case ForceMode::VelocityChange:
      o.setAngularVelocity(o.getAngularVelocity() + bv);
      break;
  }
}

void PhysicsWorld::SetBodySleeping(RigidBody& body, bool sleeping) {
  BodyState* b = _impl->Find(&body);
  if (!b || b->Dirty) _impl->Sync(false);
  b = _impl->Find(&body);
  if (!b || !b->Object || body._isKinematic) return;
  if (sleeping) {
    b->Object->setLinearVelocity(btVector3(0, 0, 0));
    b->Object->setAngularVelocity(btVector3(0, 0, 0));
    b->Object->forceActivationState(ISLAND_SLEEPING);
  } else {
    _impl->Freezer.Wake(*b);
  }
}

bool PhysicsWorld::IsBodySleeping(const RigidBody& body) const {
  BodyState* b = _impl->Find(&body);
  return b && b->Object && b->InWorld && !body._isKinematic && !b->Object->isActive();
}

}  // namespace engine
