#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// A pile rests when its bodies stay below these speeds for kDeactivationSeconds.
constexpr float kLinearSleepThreshold = 0.3f;
constexpr float kAngularSleepThreshold = 0.5f;
constexpr float kDeactivationSeconds = 1.0f;
constexpr float kHullMargin = 0.04f;
// Enough to stop round bodies rolling across the floor within a second or two.
constexpr float kRollingFriction = 0.1f;
// Collision cost grows with a hull's points (every support query scans them all); this
// many keep a model's outline to within a few percent of its size, inside the margin.
constexpr size_t kBodyHullPoints = 24;
// A pile of small objects converges in fewer iterations than Bullet's default 10.
constexpr int kSolverIterations = 7;
// Longest ray Bullet is asked to cast; longer ones lose precision for nothing.
constexpr float kMaxRayLength = 1e5f;
// A body below the sleep speeds for this long is frozen on its own, without waiting for
// the rest of its pile; a moving body touching it faster than kWakeSpeed frees it again.
constexpr float kFreezeSeconds = 0.4f;
constexpr float kWakeSpeed = 0.6f;
// A frozen body rests on another when their contact normal is this close to upright
// (cosine); waking the lower one wakes it too.
constexpr float kRestingNormal = 0.3f;

btVector3 ToBt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
btQuaternion ToBt(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}
Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Quaternion FromBt(const btQuaternion& q) {
  return glm::normalize(Quaternion(q.w(), q.x(), q.y(), q.z()));
}
btTransform Pose(const Vector3& p, const Quaternion& q) {
  return btTransform(ToBt(q), ToBt(p));
}

bool SamePose(const Vector3& a, const Quaternion& qa, const Vector3& b, const Quaternion& qb,
              float tolerance) {
  return glm::length(a - b) <= tolerance && std::fabs(glm::dot(qa, qb)) >= 1 - tolerance;
}

// Bullet's damping is the fraction of speed lost per second.
float DragToDamping(float drag) {
  return std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f);
}

// A convex hull whose world bounds hug its points, with a fast farthest-point search.
// Bullet's own hull turns its local box with the body, which at 45 degrees is half again
// as wide and makes the broadphase report twice the pairs in a pile, each of them a full
// narrowphase test; and it scans its points one by one for every support query of GJK,
// the narrowphase's most frequent call. This one keeps the points as columns and scans
// four at a time. It reports itself as a custom polyhedral shape, so that Bullet's
// collision code calls its support function instead of the built-in hull's.
class TightHullShape : public btConvexHullShape {
 public:
  TightHullShape() { m_shapeType = CUSTOM_POLYHEDRAL_SHAPE_TYPE; }

  // Copies the points into columns; call once after the last addPoint.
  void CachePoints() {
    int n = getNumPoints();
    size_t padded = (static_cast<size_t>(n) + 3) & ~size_t{3};
    _x.assign(padded, 0);
    _y.assign(padded, 0);
    _z.assign(padded, 0);
    _points.resize(static_cast<size_t>(n));
    const btVector3* points = getUnscaledPoints();
    for (size_t i = 0; i < padded; ++i) {
      // The tail repeats the first point, which never beats it.
      btVector3 p = n > 0 ? points[i < static_cast<size_t>(n) ? i : 0] * getLocalScaling()
                          : btVector3(0, 0, 0);
      if (i < static_cast<size_t>(n)) _points[i] = p;
      _x[i] = p.x();
      _y[i] = p.y();
      _z[i] = p.z();
    }
  }

  // The first of the points farthest along `dir`, as Bullet's own hull picks it.
  btVector3 localGetSupportingVertexWithoutMargin(const btVector3& dir) const override {
    if (_points.empty()) return btVector3(0, 0, 0);
    size_t count = _x.size();
    size_t best = 0;
#if defined(__SSE2__)
    __m128 dx = _mm_set1_ps(dir.x()), dy = _mm_set1_ps(dir.y()), dz = _mm_set1_ps(dir.z());
    __m128 top = _mm_set1_ps(-FLT_MAX);
    __m128i topIndex = _mm_setzero_si128();
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i step = _mm_set1_epi32(4);
    for (size_t i = 0; i < count; i += 4) {
      __m128 dot = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&_x[i]), dx), _mm_mul_ps(_mm_loadu_ps(&_y[i]), dy)),
          _mm_mul_ps(_mm_loadu_ps(&_z[i]), dz));
      __m128i above = _mm_castps_si128(_mm_cmpgt_ps(dot, top));
      top = _mm_max_ps(top, dot);
      topIndex = _mm_or_si128(_mm_and_si128(above, index), _mm_andnot_si128(above, topIndex));
      index = _mm_add_epi32(index, step);
    }
    __m128 m = _mm_max_ps(top, _mm_shuffle_ps(top, top, _MM_SHUFFLE(2, 3, 0, 1)));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    auto lanes = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(top, m)));
    alignas(16) int32_t indices[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(indices), topIndex);
    best = static_cast<size_t>(indices[__builtin_ctz(lanes)]);
    // Several lanes tie only on symmetric hulls: the first point wins, as in Bullet.
    for (lanes &= lanes - 1; lanes; lanes &= lanes - 1)
      best = std::min(best, static_cast<size_t>(indices[__builtin_ctz(lanes)]));
#else
    float bestDot = -FLT_MAX;
    for (size_t i = 0; i < count; ++i) {
      float dot = _x[i] * dir.x() + _y[i] * dir.y() + _z[i] * dir.z();
      if (dot > bestDot) {
        bestDot = dot;
        best = i;
      }
    }
#endif
    return _points[best < _points.size() ? best : 0];
  }

  void batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* dirs, btVector3* out,
                                                         int count) const override {
    for (int i = 0; i < count; ++i) out[i] = localGetSupportingVertexWithoutMargin(dirs[i]);
  }

  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
    const btMatrix3x3& basis = t.getBasis();
    const btVector3& scale = getLocalScaling();
    const btVector3* points = getUnscaledPoints();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < getNumPoints(); ++i) {
      btVector3 w = basis * (points[i] * scale);
      lo.setMin(w);
      hi.setMax(w);
    }
    if (getNumPoints() == 0) lo = hi = btVector3(0, 0, 0);
    btVector3 margin(getMargin(), getMargin(), getMargin());
    aabbMin = t.getOrigin() + lo - margin;
    aabbMax = t.getOrigin() + hi + margin;
  }

 private:
  std::vector<float> _x, _y, _z;
  std::vector<btVector3> _points;
};

// The dispatcher of one world; its near callback lets the world see every tested pair.
struct WorldDispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  PhysicsWorld::Impl* Owner = nullptr;
};

void FreezingNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                          const btDispatcherInfo& info);

}  // namespace

// One collider as physics knows it: its built shape and where it sits in its Bullet object.
struct ColliderState;

// One Bullet object: a rigid body with its colliders, or one static collider.
struct BodyState {
  RigidBody* Rb = nullptr;  // null for a static collider
  ColliderState* StaticCollider = nullptr;
  std::vector<ColliderState*> Colliders;  // attached, in attach order
  std::vector<ColliderState*> Children;   // colliders with a shape, in compound order
  std::unique_ptr<btRigidBody> Object;
  std::unique_ptr<btCompoundShape> Compound;  // when the shape is not one collider's own
  std::unique_ptr<btEmptyShape> Empty;
  btTransform ShapeOffset = btTransform::getIdentity();  // Bullet frame in the owner's frame
  bool InWorld = false;
  bool Dirty = true;
  // A resting dynamic body taken out of the simulation: static in Bullet (mass 0) until
  // something wakes it, when FrozenMass and FrozenInertia are given back.
  bool Frozen = false;
  // Just woken by code: frozen bodies resting on it wake before the next step.
  bool WakeResting = false;
  float CalmSeconds = 0;  // how long it has stayed below the sleep speeds
  float FrozenMass = 0;
  btVector3 FrozenInertia{0, 0, 0};
  int Group = 0;
  int Mask = 0;
  Vector3 LastPosition{0};
  Quaternion LastRotation{1, 0, 0, 0};

  Transform& OwnerTransform() const;
};

struct ColliderState {
  Collider* Owner = nullptr;
  BodyState* Body = nullptr;                // where it is attached; null: nowhere yet
  std::unique_ptr<BodyState> OwnStatic;     // its own Bullet object when static
  std::unique_ptr<btCollisionShape> Shape;  // null when it has no shape (empty mesh)
  std::unique_ptr<btTriangleMesh> Triangles;
  std::shared_ptr<const Mesh> HullSource;  // mesh the cached hull was made from
  size_t HullLimit = 0;                    // and the most points it was allowed
  std::vector<Vector3> HullPoints;
  uint64_t BuiltVersion = 0;
  Vector3 BuiltScale{0};
  bool BuiltForBody = false;
  int Layer = 0;
  // Pose relative to the body's transform when it was built (compound placement).
  Vector3 RelativePosition{0};
  Quaternion RelativeRotation{1, 0, 0, 0};
};

Transform& BodyState::OwnerTransform() const {
  return Rb ? Rb->GetTransform() : StaticCollider->Owner->GetTransform();
}

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration Config;
  WorldDispatcher Dispatcher{&Config};
  btDbvtBroadphase Broadphase;
  btSequentialImpulseConstraintSolver Solver;
  btDiscreteDynamicsWorld Dynamics{&Dispatcher, &Broadphase, &Solver, &Config};
  std::vector<std::unique_ptr<ColliderState>> Colliders;
  std::vector<std::unique_ptr<BodyState>> Bodies;
  // Every collider looks up its body before each step: a pile would make a list scan square.
  std::unordered_map<const RigidBody*, BodyState*> BodyOf;
  std::array<uint32_t, 32> Matrix;
  // Collision points of the hulls bodies use, by the hull they were reduced from; the
  // copies of one model share them.
  struct ReducedHull {
    std::weak_ptr<const ConvexHull> Source;
    std::vector<Vector3> Points;
  };
  std::unordered_map<const ConvexHull*, ReducedHull> ReducedHulls;
  bool FreezeResting = true;
  bool InStep = false;
  bool WakeRestingPending = false;
  btManifoldArray PairManifolds;  // scratch of the near callback

  Impl() {
    Dispatcher.Owner = this;
    Dispatcher.setNearCallback(&FreezingNearCallback);
    Matrix.fill(Layers::All);
    Dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Sleeping bodies keep their bounds; whoever moves one outside a step updates them.
    Dynamics.setForceUpdateAllAabbs(false);
    Broadphase.m_deferedcollide = true;
    Dynamics.getSolverInfo().m_numIterations = kSolverIterations;
    // Bullet keeps this one setting process-wide; every world here wants the same.
    gDeactivationTime = kDeactivationSeconds;
  }

  // At most kBodyHullPoints of `hull`'s points, reduced once per hull.
  const std::vector<Vector3>& BodyHullPoints(const std::shared_ptr<const ConvexHull>& hull) {
    if (hull->Points.size() <= kBodyHullPoints) return hull->Points;
    auto found = ReducedHulls.find(hull.get());
    // An expired entry may name a new hull at the same address: reduce again.
    if (found != ReducedHulls.end() && found->second.Source.lock() == hull)
      return found->second.Points;
    if (ReducedHulls.size() >= 64)
      std::erase_if(ReducedHulls, [](const auto& e) { return e.second.Source.expired(); });
    ReducedHull& entry = ReducedHulls[hull.get()];
    entry.Source = hull;
    entry.Points = ConvexHull::FromPoints(hull->Points, kBodyHullPoints).Points;
    return entry.Points;
  }

  ~Impl() {
    for (auto& b : Bodies) RemoveFromWorld(*b, false);
    for (auto& c : Colliders)
      if (c->OwnStatic) RemoveFromWorld(*c->OwnStatic, false);
  }

  ColliderState* Find(const Collider* c) {
    for (auto& s : Colliders)
      if (s->Owner == c) return s.get();
    return nullptr;
  }
  BodyState* Find(const RigidBody* rb) const {
    auto found = BodyOf.find(rb);
    return found == BodyOf.end() ? nullptr : found->second;
  }

  static BodyState* StateOf(const btCollisionObject* object) {
    return static_cast<BodyState*>(object->getUserPointer());
  }

  // Takes a resting body out of the simulation: it stays where it is, as a static object
  // that others still collide with and rest on.
  void Freeze(BodyState& b) {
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

  // Gives a frozen body back to the simulation, awake and still. `wakeResting` also wakes,
  // before the next step, the frozen bodies resting on it (it may no longer carry them).
  void Thaw(BodyState& b, bool wakeResting) {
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
    if (InStep) o.applyGravity();
    if (wakeResting) {
      b.WakeResting = true;
      WakeRestingPending = true;
    }
  }

  // Wakes a body for game code (a frozen one is thawed first); what rests on it wakes too,
  // since code is about to move it.
  void Wake(BodyState& b) {
    Thaw(b, false);
    b.Object->activate(true);
    b.WakeResting = true;
    WakeRestingPending = true;
  }

  // Wakes, body by body upwards, the frozen bodies resting on those just woken by code.
  void WakeRestingBodies() {
    if (!WakeRestingPending) return;
    WakeRestingPending = false;
    btVector3 up = -Dynamics.getGravity();
    if (up.length2() > 0) {
      up.normalize();
      for (bool woke = true; woke;) {
        woke = false;
        for (int i = 0; i < Dispatcher.getNumManifolds(); ++i) {
          btPersistentManifold* m = Dispatcher.getManifoldByIndexInternal(i);
          int n = m->getNumContacts();
          if (n == 0) continue;
          BodyState* a = StateOf(m->getBody0());
          BodyState* b = StateOf(m->getBody1());
          if (!(a->WakeResting && b->Frozen) && !(b->WakeResting && a->Frozen)) continue;
          // The normal on the second body points towards the first.
          float upright = 0;
          for (int k = 0; k < n; ++k) upright += m->getContactPoint(k).m_normalWorldOnB.dot(up);
          upright /= static_cast<float>(n);
          if (b->WakeResting && a->Frozen && upright > kRestingNormal) {
            Thaw(*a, true);
            woke = true;
          } else if (a->WakeResting && b->Frozen && upright < -kRestingNormal) {
            Thaw(*b, true);
            woke = true;
          }
        }
      }
    }
    for (auto& b : Bodies) b->WakeResting = false;
  }

  // After the narrowphase tested a pair: a frozen body touched by a moving one (dynamic or
  // kinematic) faster than kWakeSpeed at a contact point wakes, in time for the solver to
  // treat the contact as one between two bodies.
  void CheckFrozenPair(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    BodyState* a = StateOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    BodyState* b = StateOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (a->Frozen == b->Frozen) return;
    BodyState& frozen = a->Frozen ? *a : *b;
    BodyState& mover = a->Frozen ? *b : *a;
    if (!mover.Rb || !mover.Object->isActive()) return;
    const btRigidBody& o = *mover.Object;
    // A kinematic body pushes with whatever speed code gives it.
    float wakeSpeed = o.isKinematicObject() ? 1e-3f : kWakeSpeed;
    PairManifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(PairManifolds);
    for (int i = 0; i < PairManifolds.size(); ++i) {
      const btPersistentManifold* m = PairManifolds[i];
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

  // After a step: bodies that stayed below the sleep speeds for kFreezeSeconds freeze.
  void FreezeRestingBodies(float seconds) {
    if (!FreezeResting) return;
    for (auto& bp : Bodies) {
      BodyState& b = *bp;
      if (!b.Object || !b.InWorld || b.Frozen || b.Rb->_isKinematic) continue;
      const btRigidBody& o = *b.Object;
      // Asleep with its island: Bullet already skips it.
      if (!o.isActive()) {
        b.CalmSeconds = 0;
        continue;
      }
      bool calm =
          o.getLinearVelocity().length2() < kLinearSleepThreshold * kLinearSleepThreshold &&
          o.getAngularVelocity().length2() < kAngularSleepThreshold * kAngularSleepThreshold;
      b.CalmSeconds = calm ? b.CalmSeconds + seconds : 0;
      if (b.CalmSeconds >= kFreezeSeconds) Freeze(b);
    }
  }

  void ThawAll() {
    for (auto& b : Bodies)
      if (b->Frozen) Wake(*b);
  }

  // Wakes every body whose bounds touch `object`'s, so nothing is left resting on air.
  void WakeNeighbours(btCollisionObject* object) {
    struct Waker : btBroadphaseAabbCallback {
      Impl* World;
      btCollisionObject* Self;
      bool process(const btBroadphaseProxy* proxy) override {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == Self) return true;
        if (BodyState* b = StateOf(other); b && b->Frozen)
          World->Thaw(*b, true);
        else if (!other->isStaticOrKinematicObject())
          other->activate(true);
        return true;
      }
    } waker;
    waker.World = this;
    waker.Self = object;
    btVector3 lo, hi;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    Broadphase.aabbTest(lo - pad, hi + pad, waker);
  }

  void RemoveFromWorld(BodyState& b, bool wake = true) {
    if (!b.InWorld) return;
    // Out of the world a body is never frozen, so it enters again as what it is.
    Thaw(b, false);
    if (wake) WakeNeighbours(b.Object.get());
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

  void BuildShape(ColliderState& cs, bool forBody) {
    Collider& c = *cs.Owner;
    Vector3 s = glm::abs(c.GetTransform().LossyScale());
    cs.Shape.reset();
    cs.Triangles.reset();
    cs.BuiltVersion = c.ShapeVersion();
    cs.BuiltScale = c.GetTransform().LossyScale();
    cs.BuiltForBody = forBody;
    auto hullShape = [&](const std::vector<Vector3>& points) {
      if (points.empty()) return;
      auto hull = std::make_unique<TightHullShape>();
      for (const Vector3& p : points) hull->addPoint(ToBt(p * s), false);
      hull->CachePoints();
      hull->recalcLocalAabb();
      btVector3 lo, hi;
      hull->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 half = (hi - lo) * 0.5f;
      float thinnest = std::min({half.x(), half.y(), half.z()});
      // Hulls of thin models get a margin they can carry; static ones none at all.
      hull->setMargin(forBody ? std::min(kHullMargin, 0.15f * thinnest) : 0.0f);
      cs.Shape = std::move(hull);
    };
    switch (c.Kind()) {
      case ColliderKind::Box: {
        Vector3 half = glm::abs(static_cast<BoxCollider&>(c).Size() * s) * 0.5f;
        auto box = std::make_unique<btBoxShape>(ToBt(half));
        if (!forBody) box->setMargin(0);
        cs.Shape = std::move(box);
        break;
      }
      case ColliderKind::Sphere: {
        float r = std::fabs(static_cast<SphereCollider&>(c).Radius()) * std::max({s.x, s.y, s.z});
        cs.Shape = std::make_unique<btSphereShape>(r);
        break;
      }
      case ColliderKind::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        int axis = std::clamp(cap.Direction(), 0, 2);
        float across = axis == 0   ? std::max(s.y, s.z)
                       : axis == 1 ? std::max(s.x, s.z)
                                   : std::max(s.x, s.y);
        float r = std::fabs(cap.Radius()) * across;
        float h = std::max(0.0f, std::fabs(cap.Height()) * s[axis] - 2 * r);
        if (axis == 0)
          cs.Shape = std::make_unique<btCapsuleShapeX>(r, h);
        else if (axis == 1)
          cs.Shape = std::make_unique<btCapsuleShape>(r, h);
        else
          cs.Shape = std::make_unique<btCapsuleShapeZ>(r, h);
        break;
      }
      case ColliderKind::ConvexHull: {
        auto& hc = static_cast<ConvexHullCollider&>(c);
        if (hc.Hull()) hullShape(forBody ? BodyHullPoints(hc.Hull()) : hc.Hull()->Points);
        break;
      }
      case ColliderKind::Mesh: {
        auto& mc = static_cast<MeshCollider&>(c);
        const auto& mesh = mc.SharedMesh();
        if (!mesh || mesh->Vertices.empty()) break;
        if (mc.Convex() || forBody) {
          if (!mc.Convex())
            Log::Warning("MeshCollider on '{}': a rigid body takes the convex hull of its mesh",
                         c.Object().Name());
          size_t limit = forBody ? kBodyHullPoints : ConvexHull::DefaultMaxPoints;
          if (cs.HullSource != mesh || cs.HullLimit != limit) {
            std::vector<Vector3> positions;
            positions.reserve(mesh->Vertices.size());
            for (const auto& v : mesh->Vertices) positions.push_back(v.Position);
            cs.HullPoints = ConvexHull::FromPoints(positions, limit).Points;
            cs.HullSource = mesh;
            cs.HullLimit = limit;
          }
          hullShape(cs.HullPoints);
          break;
        }
        auto tris = std::make_unique<btTriangleMesh>();
        const auto& idx = mesh->Indices;
        const auto& vs = mesh->Vertices;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
          if (idx[i] >= vs.size() || idx[i + 1] >= vs.size() || idx[i + 2] >= vs.size()) {
            Log::Error("MeshCollider on '{}': triangle {} indexes past the {} vertices",
                       c.Object().Name(), i / 3, vs.size());
            continue;
          }
          tris->addTriangle(ToBt(vs[idx[i]].Position * s), ToBt(vs[idx[i + 1]].Position * s),
                            ToBt(vs[idx[i + 2]].Position * s), false);
        }
        if (tris->getNumTriangles() == 0) break;
        auto shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
        shape->setMargin(0);
        cs.Triangles = std::move(tris);
        cs.Shape = std::move(shape);
        break;
      }
    }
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
        BuildShape(*cs, forBody);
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
    info.m_startWorldTransform = Pose(b.LastPosition, b.LastRotation) * b.ShapeOffset;
    ColliderState* first = b.Children.empty() ? nullptr : b.Children[0];
    info.m_friction = first ? first->Owner->Friction() : 0.6f;
    info.m_restitution = first ? first->Owner->Bounciness() : 0.0f;
    info.m_linearSleepingThreshold = kLinearSleepThreshold;
    info.m_angularSleepingThreshold = kAngularSleepThreshold;
    // Rolling resistance lets round bodies stop instead of rolling on for ever.
    info.m_rollingFriction = dynamic ? kRollingFriction : 0.0f;
    info.m_spinningFriction = dynamic ? kRollingFriction : 0.0f;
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
    if (!dynamic && !trigger) WakeNeighbours(&o);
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
      BodyState* wanted = OwnerBody(*cs.Owner);
      BodyState* current = cs.Body == cs.OwnStatic.get() ? nullptr : cs.Body;
      if (!cs.Body || wanted != current) {
        Detach(cs);
        Attach(cs, wanted);
      }
      BodyState& b = *cs.Body;
      if (cs.BuiltVersion != cs.Owner->ShapeVersion() ||
          cs.BuiltScale != cs.Owner->GetTransform().LossyScale())
        b.Dirty = true;
      else if (b.Rb && !b.Dirty) {
        Vector3 p;
        Quaternion q;
        RelativePose(cs, b, p, q);
        if (!SamePose(p, q, cs.RelativePosition, cs.RelativeRotation, 1e-4f)) b.Dirty = true;
      }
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
      WakeNeighbours(b.Object.get());
      // Thawed first: Bullet files a body as static or moving when it enters.
      if (b.Rb) Wake(b);
      Dynamics.removeRigidBody(b.Object.get());
      Dynamics.addRigidBody(b.Object.get(), b.Group, b.Mask);
      b.Object->activate(true);
    }
    const Transform& t = b.OwnerTransform();
    Vector3 pos = t.Position();
    Quaternion rot = t.Rotation();
    RigidBody* rb = b.Rb;
    if (rb && forStep) {
      if (rb->_movePosition) pos = *rb->_movePosition;
      if (rb->_moveRotation) rot = *rb->_moveRotation;
    }
    if (pos == b.LastPosition && rot == b.LastRotation) return;
    btRigidBody& o = *b.Object;
    // Teleported: what rested on it at its old place must not stay hanging there.
    if (b.InWorld && (!rb || !rb->_isKinematic)) WakeNeighbours(&o);
    o.setWorldTransform(Pose(pos, rot) * b.ShapeOffset);
    if (!rb || !rb->_isKinematic) {
      // A teleport: no sweep from the old place, and the new place is seen at once.
      o.setInterpolationWorldTransform(o.getWorldTransform());
      if (rb) Wake(b);
    }
    if (b.InWorld) Dynamics.updateSingleAabb(&o);
    if (!rb) WakeNeighbours(&o);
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

namespace {
void FreezingNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                          const btDispatcherInfo& info) {
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  static_cast<WorldDispatcher&>(dispatcher).Owner->CheckFrozenPair(pair);
}
}  // namespace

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
  _impl->WakeRestingBodies();
  _impl->InStep = true;
  _impl->Dynamics.stepSimulation(seconds, 0, seconds);
  _impl->InStep = false;
  _impl->WriteBack();
  _impl->FreezeRestingBodies(seconds);
}

void PhysicsWorld::SetFreezeRestingBodies(bool freeze) {
  _impl->FreezeResting = freeze;
  if (!freeze) _impl->ThawAll();
}

bool PhysicsWorld::FreezeRestingBodies() const {
  return _impl->FreezeResting;
}

size_t PhysicsWorld::FrozenBodyCount() const {
  size_t n = 0;
  for (auto& b : _impl->Bodies) n += b->Frozen ? 1 : 0;
  return n;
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
    _impl->Thaw(*b, false);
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
  _impl->Colliders.push_back(std::move(cs));
}

void PhysicsWorld::Unregister(Collider* collider) {
  if (collider->_physics != this) return;
  collider->_physics = nullptr;
  auto& list = _impl->Colliders;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->Owner != collider) continue;
    _impl->Detach(**it);
    list.erase(it);
    return;
  }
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
  _impl->Bodies.push_back(std::move(b));
}

void PhysicsWorld::Unregister(RigidBody* body) {
  if (body->_physics != this) return;
  body->_physics = nullptr;
  auto& list = _impl->Bodies;
  for (auto it = list.begin(); it != list.end(); ++it) {
    BodyState& b = **it;
    if (b.Rb != body) continue;
    _impl->RemoveFromWorld(b);
    // Its colliders find their new owner (a body above, or none) at the next sync.
    for (ColliderState* cs : b.Colliders) {
      cs->Body = nullptr;
      cs->Owner->_attachedBody = nullptr;
    }
    _impl->BodyOf.erase(body);
    list.erase(it);
    return;
  }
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
  _impl->Wake(*b);
  b->Object->setLinearVelocity(ToBt(velocity));
}

Vector3 PhysicsWorld::BodyAngularVelocity(const RigidBody& body) const {
  BodyState* b = _impl->Find(&body);
  return b && b->Object ? FromBt(b->Object->getAngularVelocity()) : body._angularVelocity;
}

void PhysicsWorld::SetBodyAngularVelocity(RigidBody& body, const Vector3& velocity) {
  BodyState* b = _impl->Find(&body);
  if (!b || !b->Object || body._isKinematic) return;
  _impl->Wake(*b);
  b->Object->setAngularVelocity(ToBt(velocity));
}

void PhysicsWorld::AddBodyForce(RigidBody& body, const Vector3& v, ForceMode mode, bool torque) {
  BodyState* b = _impl->Find(&body);
  if (!b || b->Dirty) _impl->Sync(false);
  b = _impl->Find(&body);
  if (!b || !b->Object || body._isKinematic) return;
  btRigidBody& o = *b->Object;
  btVector3 bv = ToBt(v);
  _impl->Wake(*b);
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
    _impl->Wake(*b);
  }
}

bool PhysicsWorld::IsBodySleeping(const RigidBody& body) const {
  BodyState* b = _impl->Find(&body);
  return b && b->Object && b->InWorld && !body._isKinematic && !b->Object->isActive();
}

}  // namespace engine
