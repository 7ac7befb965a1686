#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <btBulletDynamicsCommon.h>

namespace engine {

// Bullet's sequential impulse solver whose innermost step, one constraint row, runs four
// lanes at a time. Bullet builds its own SSE rows only on Windows and macOS; elsewhere
// (Debian's library) every row of every iteration runs its scalar reference, which was a
// fifth of a settling pile's step. These rows compute the same impulses as that reference
// (up to the order of the sums in a dot product): solver bodies already carry their linear
// and angular factors in their inverse mass and in the rows' angular components, and a
// body without a rigid body (static ground, a frozen body) takes no impulse, as there.
class ContactRowSolver : public btSequentialImpulseConstraintSolver {
 public:
  // (With SSE2 only.) A row limited on both sides (friction, joints).
  static btScalar Generic(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);
  // A row limited from below only (a contact's normal impulse).
  static btScalar LowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& row);

 protected:
  // Bullet picks its rows again at the start of every solve; these replace them after.
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                        btPersistentManifold** manifolds, int numManifolds,
                                        btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info,
                                        btIDebugDraw* debugDrawer) override;
};

}  // namespace engine
