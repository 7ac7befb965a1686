/*
 * Turns a collider's settings and its transform's world scale into a Bullet shape. Build drops the
 * old shape, records the version, scale and body flag it works from, then picks a branch by
 * collider kind; the scale is baked into sizes and points instead of being set on the shape.
 * Convex hulls and convex meshes meet in one local helper that fills a TightHullShape. Reduced
 * points are kept for reuse in two places: per shared hull in the builder, and per collider state
 * for meshes.
 */
#include "engine/physics/ShapeBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/models/ConvexHull.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletConversions.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TightHullShape.h"
#include "engine/scene/SceneObject.h"

namespace engine {

const std::vector<Vector3>& ShapeBuilder::ReducedPoints(
    const std::shared_ptr<const ConvexHull>& hull) {
  // A small hull is used as it is; the returned reference then points into the hull and lives only
  // as long as it does.
  if (hull->Points.size() <= BodyHullPoints) return hull->Points;
  auto found = _reducedHulls.find(hull.get());
  // An expired entry may name a new hull at the same address: reduce again.
  if (found != _reducedHulls.end() && found->second.Source.lock() == hull)
    return found->second.Points;
  // Expired entries are swept only once the map holds 64. Live ones stay, so the map can still
  // grow past that.
  if (_reducedHulls.size() >= 64)
    std::erase_if(_reducedHulls, [](const auto& e) { return e.second.Source.expired(); });
  // References to unordered_map elements survive rehashing, so the returned points stay valid
  // until this entry is erased or refilled.
  ReducedHull& entry = _reducedHulls[hull.get()];
  entry.Source = hull;
  entry.Points = ConvexHull::FromPoints(hull->Points, BodyHullPoints).Points;
  return entry.Points;
}

void ShapeBuilder::Build(ColliderState& cs, bool forBody) {
  Collider& c = *cs.Owner;
  Vector3 s = glm::abs(c.GetTransform().LossyScale());
  // The shape goes before the triangles, because a Bullet triangle mesh shape holds a bare pointer
  // to them.
  cs.Shape.reset();
  cs.Triangles.reset();
  cs.BuiltVersion = c.ShapeVersion();
  cs.BuiltScale = c.GetTransform().LossyScale();
  cs.BuiltForBody = forBody;
  auto hullShape = [&](const std::vector<Vector3>& points) {
    if (points.empty()) return;
    auto hull = std::make_unique<TightHullShape>();
    // Passing false puts off Bullet's bounds update, which recalcLocalAabb then does once for all
    // points.
    for (const Vector3& p : points) hull->addPoint(ToBt(p * s), false);
    // Must come before recalcLocalAabb, which finds the local bounds through the support function
    // and would get only zero vectors from an empty cache.
    hull->CachePoints();
    hull->recalcLocalAabb();
    btVector3 lo, hi;
    hull->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 half = (hi - lo) * 0.5f;
    // A thinnest half extent of 0.1 gives a body a margin of 0.015; from about 0.27 upwards the
    // cap of 0.04 applies.
    float thinnest = std::min({half.x(), half.y(), half.z()});
    // Hulls of thin models get a margin they can carry; static ones none at all.
    hull->setMargin(forBody ? std::min(HullMargin, 0.15f * thinnest) : 0.0f);
    cs.Shape = std::move(hull);
  };
  switch (c.Kind()) {
    case ColliderKind::Box: {
      Vector3 half = glm::abs(static_cast<BoxCollider&>(c).Size() * s) * 0.5f;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // btBoxShape holds its margin within the half extents, so dropping it leaves the outer size
      // as it was.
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
      // Clamping sends odd directions to x or z and keeps s[axis] within the vector.
      int axis = std::clamp(cap.Direction(), 0, 2);
      float across = axis == 0   ? std::max(s.y, s.z)
                     : axis == 1 ? std::max(s.x, s.z)
                                 : std::max(s.x, s.y);
      float r = std::fabs(cap.Radius()) * across;
      // Bullet's capsule height leaves out the two round ends: height 2 with radius 0.5 gives 1. A
      // height below the diameter gives 0, which is a sphere.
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
      if (hc.Hull()) hullShape(forBody ? ReducedPoints(hc.Hull()) : hc.Hull()->Points);
      break;
    }
    case ColliderKind::Mesh: {
      auto& mc = static_cast<MeshCollider&>(c);
      const auto& mesh = mc.SharedMesh();
      if (!mesh || mesh->Vertices.empty()) break;
      // Bullet's BVH triangle mesh is meant for static geometry, so a body takes the hull path
      // even when the mesh is not marked convex.
      if (mc.Convex() || forBody) {
        if (!mc.Convex())
          Log::Warning("MeshCollider on '{}': a rigid body takes the convex hull of its mesh",
                       c.Object().Name());
        size_t limit = forBody ? BodyHullPoints : ConvexHull::DefaultMaxPoints;
        // HullPoints are kept unscaled, so a change of scale alone rebuilds the shape without
        // reducing again; another mesh or limit does reduce.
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
        // A bad triangle is reported and left out, and the rest of the mesh is still built.
        if (idx[i] >= vs.size() || idx[i + 1] >= vs.size() || idx[i + 2] >= vs.size()) {
          Log::Error("MeshCollider on '{}': triangle {} indexes past the {} vertices",
                     c.Object().Name(), i / 3, vs.size());
          continue;
        }
        tris->addTriangle(ToBt(vs[idx[i]].Position * s), ToBt(vs[idx[i + 1]].Position * s),
                          ToBt(vs[idx[i + 2]].Position * s), false);
      }
      // With no triangle left there is nothing to build a tree over, so the collider stays without
      // a shape.
      if (tris->getNumTriangles() == 0) break;
      auto shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
      shape->setMargin(0);
      // The shape points at this triangle mesh without owning it, so cs.Triangles has to keep it
      // alive as long as the shape.
      cs.Triangles = std::move(tris);
      cs.Shape = std::move(shape);
      break;
    }
  }
}

}  // namespace engine
