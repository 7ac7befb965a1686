#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <btBulletCollisionCommon.h>

namespace engine {

// Bullet's convex-convex narrowphase (GJK, EPA when deeper than the margins) that skips the
// test while neither shape has moved more than a hair since the pair was last tested: the
// pair's contact manifold then only refreshes its points from the bodies' new poses, as
// Bullet does after every test. Most pairs of a settling pile are slow bodies lying on one
// another or on frozen ones, and their GJK was the larger part of a step. The poses are compared
// with those of the last full test (not the last step), so a slow drift still gets a full test once
// it adds up to MaxDrift at any point of either shape; a pair apart by more than the manifold's
// breaking distance cannot come into contact unseen before then, and may drift further untested
// (SeparatedShare).
class CoherentConvexAlgorithm : public btConvexConvexAlgorithm {
 public:
  // How far any point of the two shapes together may have moved since the last full test
  // (translation plus rotation times the shape's bounding radius) before the next.
  static constexpr float MaxDrift = 0.001f;
  // A pair whose last test found no point within the manifold's breaking distance (Bullet
  // keeps none farther apart) was at least that far apart: it may drift this share of that
  // distance before the next test and still not touch before it.
  static constexpr float SeparatedShare = 0.8f;

  CoherentConvexAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                          const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          btConvexPenetrationDepthSolver* solver);

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* result) override;

  // Makes the algorithm for a pair of convex shapes, with Bullet's penetration solver.
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    explicit CreateFunc(btConvexPenetrationDepthSolver* solver) : Solver(solver) {}
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override;
    btConvexPenetrationDepthSolver* Solver;
  };

 private:
  // A way from `a` towards `b` along which they are likely apart.
  static btVector3 Axis(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b);
  // Whether `a` and `b` are farther apart than `distance` along Axis (then they are at
  // least that far apart; false says nothing).
  static bool Apart(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                    float distance);
  // How far a point of a shape of `radius` moved between poses `from` and `to`, at most.
  static float Drift(const btTransform& from, const btTransform& to, float radius);

  btTransform _testedA, _testedB;             // the shapes' poses at the last full test
  btPersistentManifold* _manifold = nullptr;  // the pair's own, once tested
  float _radiusA, _radiusB;
  float _allowed = MaxDrift;  // how far the pair may drift before its next test
  // A manifold handed in is refreshed by whoever shares it (a compound's pair).
  bool _ownManifold;
};

}  // namespace engine
