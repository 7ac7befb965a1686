#include "engine/physics/CoherentConvexAlgorithm.h"

#include <algorithm>
#include <cmath>

namespace engine {

CoherentConvexAlgorithm::CoherentConvexAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                                 const btCollisionObjectWrapper* a,
                                                 const btCollisionObjectWrapper* b,
                                                 btConvexPenetrationDepthSolver* solver)
    // No perturbation: the engine's hulls take their points one test at a time.
    : btConvexConvexAlgorithm(info.m_manifold, info, a, b, solver, 0, 3),
      _radiusA(a->getCollisionShape()->getAngularMotionDisc()),
      _radiusB(b->getCollisionShape()->getAngularMotionDisc()),
      _ownManifold(info.m_manifold == nullptr) {}

float CoherentConvexAlgorithm::Drift(const btTransform& from, const btTransform& to, float radius) {
  // The angle between the two bases from the Frobenius norm of their difference,
  // 2 sqrt(2) sin(angle / 2): within a percent of the angle up to a quarter turn.
  const btMatrix3x3& p = from.getBasis();
  const btMatrix3x3& q = to.getBasis();
  float sum = 0;
  for (int r = 0; r < 3; ++r) sum += (q[r] - p[r]).length2();
  float angle = std::sqrt(sum * 0.5f);
  return (to.getOrigin() - from.getOrigin()).length() + angle * radius;
}

btVector3 CoherentConvexAlgorithm::Axis(const btCollisionObjectWrapper* a,
                                        const btCollisionObjectWrapper* b) {
  const btTransform& poseA = a->getWorldTransform();
  const btTransform& poseB = b->getWorldTransform();
  // From a box, the way from its nearest point to the other's centre; between two rounder
  // shapes, the way from centre to centre.
  if (a->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    auto* box = static_cast<const btBoxShape*>(a->getCollisionShape());
    btVector3 local = poseA.invXform(poseB.getOrigin());
    btVector3 half = box->getHalfExtentsWithoutMargin();
    btVector3 nearest(btClamped(local.x(), -half.x(), half.x()),
                      btClamped(local.y(), -half.y(), half.y()),
                      btClamped(local.z(), -half.z(), half.z()));
    return poseA.getBasis() * (local - nearest);
  }
  if (b->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) return -Axis(b, a);
  return poseB.getOrigin() - poseA.getOrigin();
}

bool CoherentConvexAlgorithm::Apart(const btCollisionObjectWrapper* a,
                                    const btCollisionObjectWrapper* b, float distance) {
  btVector3 axis = Axis(a, b);
  if (axis.length2() < 1e-12f) return false;
  axis.normalize();
  auto* shapeA = static_cast<const btConvexShape*>(a->getCollisionShape());
  auto* shapeB = static_cast<const btConvexShape*>(b->getCollisionShape());
  const btTransform& poseA = a->getWorldTransform();
  const btTransform& poseB = b->getWorldTransform();
  // The farthest point of `a` towards `b` and of `b` towards `a`, along the axis: the gap
  // between them along it is never more than the shapes' distance.
  btVector3 onA = poseA(shapeA->localGetSupportingVertexWithoutMargin(axis * poseA.getBasis()));
  btVector3 onB = poseB(shapeB->localGetSupportingVertexWithoutMargin(-axis * poseB.getBasis()));
  float gap = axis.dot(onB - onA) - shapeA->getMargin() - shapeB->getMargin();
  return gap > distance;
}

void CoherentConvexAlgorithm::processCollision(const btCollisionObjectWrapper* a,
                                               const btCollisionObjectWrapper* b,
                                               const btDispatcherInfo& info,
                                               btManifoldResult* result) {
  const btTransform& poseA = a->getWorldTransform();
  const btTransform& poseB = b->getWorldTransform();
  if (_manifold && Drift(_testedA, poseA, _radiusA) + Drift(_testedB, poseB, _radiusB) < _allowed) {
    result->setPersistentManifold(_manifold);
    result->refreshContactPoints();
    return;
  }
  if (_manifold && _manifold->getNumContacts() == 0 &&
      Apart(a, b, _manifold->getContactBreakingThreshold())) {
    _testedA = poseA;
    _testedB = poseB;
    return;
  }
  btConvexConvexAlgorithm::processCollision(a, b, info, result);
  _testedA = poseA;
  _testedB = poseB;
  if (!_ownManifold) return;
  _manifold = result->getPersistentManifold();
  // No point within the breaking distance: the shapes are at least that far apart.
  _allowed = _manifold->getNumContacts() > 0
                 ? MaxDrift
                 : std::max(MaxDrift, SeparatedShare * _manifold->getContactBreakingThreshold());
}

btCollisionAlgorithm* CoherentConvexAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a,
    const btCollisionObjectWrapper* b) {
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CoherentConvexAlgorithm));
  return new (memory) CoherentConvexAlgorithm(info, a, b, Solver);
}

}  // namespace engine
