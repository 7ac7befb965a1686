#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine {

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
  void CachePoints();

  // The first of the points farthest along `dir`, as Bullet's own hull picks it.
  btVector3 localGetSupportingVertexWithoutMargin(const btVector3& dir) const override;
  void batchedUnitVectorGetSupportingVertexWithoutMargin(const btVector3* dirs, btVector3* out,
                                                         int count) const override;
  // Bounds of the turned points (not of the turned local box), plus the margin.
  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;

 private:
  // The least and greatest of `row` dotted with every point.
  void RowRange(const btVector3& row, float& low, float& high) const;

  std::vector<float> _x, _y, _z;
  std::vector<btVector3> _points;
};

}  // namespace engine
