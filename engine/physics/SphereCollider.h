#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere of Radius around Center.
class SphereCollider : public Collider {
  VELMOTH_COMPONENT(SphereCollider)

 public:
  ColliderKind Kind() const override { return ColliderKind::Sphere; }
  // Radius before scale; the largest axis of the object's scale applies.
  float Radius() const { return _radius; }
  void SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
  }
  void Fields(FieldVisitor& v) override;

 private:
  float _radius = 0.5f;
};

}  // namespace engine
