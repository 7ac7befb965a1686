/*
 * Solves single constraint rows with SSE2 arithmetic. Generic and LowerLimit work out the impulse
 * a row asks from both bodies' velocity changes, clamp the row's running total, and add the
 * allowed part back to both bodies, so the next row sees the result. The setup override installs
 * the two functions for the solve; without SSE2 it only forwards to Bullet.
 */
#include "engine/physics/ContactRowSolver.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

#if defined(__SSE2__)
namespace {

// x, y and z of a btVector3; its fourth lane is not always set.
__m128 Load(const btVector3& v) {
  // Clears the fourth lane, because Dot sums all four and a stray value there would end up in the
  // impulse.
  return _mm_and_ps(_mm_loadu_ps(v.m_floats), _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// The dot product of two loaded vectors, in every lane.
__m128 Dot(__m128 a, __m128 b) {
  __m128 m = _mm_mul_ps(a, b);
  // Swaps neighbours, then halves: products (1, 2, 4, 0) become (3, 3, 4, 4), then 7 in every
  // lane.
  __m128 s = _mm_add_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 0, 3, 2)));
}

// The impulse `row` asks before clamping, in every lane.
__m128 Unclamped(const btSolverBody& a, const btSolverBody& b, const btSolverConstraint& row) {
  __m128 velocityA =
      _mm_add_ps(Dot(Load(row.m_contactNormal1), Load(a.m_deltaLinearVelocity)),
                 Dot(Load(row.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity)));
  __m128 velocityB =
      _mm_add_ps(Dot(Load(row.m_contactNormal2), Load(b.m_deltaLinearVelocity)),
                 Dot(Load(row.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity)));
  __m128 jacobian = _mm_set1_ps(row.m_jacDiagABInv);
  // The cfm term softens the row: the more impulse it has already applied, the less it asks for.
  __m128 impulse = _mm_set1_ps(row.m_rhs - row.m_appliedImpulse * row.m_cfm);
  impulse = _mm_sub_ps(impulse, _mm_mul_ps(velocityA, jacobian));
  return _mm_sub_ps(impulse, _mm_mul_ps(velocityB, jacobian));
}

void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angular, __m128 impulse) {
  if (!body.m_originalBody) return;
  __m128 linear = _mm_mul_ps(Load(normal), Load(body.m_invMass));
  // The inverse mass is a vector, one value per axis. The store writes all four lanes, and the
  // fourth stays zero because Load masked it.
  _mm_storeu_ps(body.m_deltaLinearVelocity.m_floats,
                _mm_add_ps(Load(body.m_deltaLinearVelocity), _mm_mul_ps(linear, impulse)));
  _mm_storeu_ps(body.m_deltaAngularVelocity.m_floats,
                _mm_add_ps(Load(body.m_deltaAngularVelocity), _mm_mul_ps(Load(angular), impulse)));
}

btScalar Finish(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row, float impulse) {
  __m128 i = _mm_set1_ps(impulse);
  Apply(a, row.m_contactNormal1, row.m_angularComponentA, i);
  Apply(b, row.m_contactNormal2, row.m_angularComponentB, i);
  // Dividing by the inverse diagonal turns the impulse back into a velocity change, which Bullet
  // takes as the row's residual.
  return impulse * (1.0f / row.m_jacDiagABInv);
}

}  // namespace

btScalar ContactRowSolver::Generic(btSolverBody& a, btSolverBody& b,
                                   const btSolverConstraint& row) {
  float impulse = _mm_cvtss_f32(Unclamped(a, b, row));
  // The limits bound the running total, not this one impulse. With limits of -5 and 5, 4 applied
  // and 3 asked, the sum is 7, so only 1 is applied and the total becomes 5.
  float sum = row.m_appliedImpulse + impulse;
  if (sum < row.m_lowerLimit) {
    impulse = row.m_lowerLimit - row.m_appliedImpulse;
    row.m_appliedImpulse = row.m_lowerLimit;
  } else if (sum > row.m_upperLimit) {
    impulse = row.m_upperLimit - row.m_appliedImpulse;
    row.m_appliedImpulse = row.m_upperLimit;
  } else {
    row.m_appliedImpulse = sum;
  }
  return Finish(a, b, row, impulse);
}

btScalar ContactRowSolver::LowerLimit(btSolverBody& a, btSolverBody& b,
                                      const btSolverConstraint& row) {
  float impulse = _mm_cvtss_f32(Unclamped(a, b, row));
  float sum = row.m_appliedImpulse + impulse;
  if (sum < row.m_lowerLimit) {
    // A negative impulse may take back what earlier iterations gave, but no more: with a limit of
    // 0, 2 applied and -3 asked, it becomes -2.
    impulse = row.m_lowerLimit - row.m_appliedImpulse;
    row.m_appliedImpulse = row.m_lowerLimit;
  } else {
    row.m_appliedImpulse = sum;
  }
  return Finish(a, b, row, impulse);
}

#endif

btScalar ContactRowSolver::solveGroupCacheFriendlySetup(
    btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
    btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
    btIDebugDraw* debugDrawer) {
  btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
#if defined(__SSE2__)
  // The iterations that follow call rows through these pointers, so setting them once per solve is
  // enough.
  m_resolveSingleConstraintRowGeneric = &ContactRowSolver::Generic;
  m_resolveSingleConstraintRowLowerLimit = &ContactRowSolver::LowerLimit;
#endif  // without SSE2, Bullet's own rows
  return result;
}

}  // namespace engine
