#pragma once

#include <memory>
#include <utility>

#include "engine/models/ConvexHull.h"
#include "engine/physics/Collider.h"

namespace engine {

// A convex hull given as points (engine ConvexHull), in the object's local space.
class ConvexHullCollider : public Collider {
  VELMOTH_COMPONENT(ConvexHullCollider)

 public:
  ColliderKind Kind() const override { return ColliderKind::ConvexHull; }
  // The hull, shared between the copies of one model; null gives no shape.
  const std::shared_ptr<const ConvexHull>& Hull() const { return _hull; }
  void SetHull(std::shared_ptr<const ConvexHull> hull) {
    _hull = std::move(hull);
    ShapeChanged();
  }
  void Fields(FieldVisitor& v) override;
  void CopyShared(const Component& original) override {
    SetHull(static_cast<const ConvexHullCollider&>(original)._hull);
  }

 private:
  std::shared_ptr<const ConvexHull> _hull;
};

}  // namespace engine
