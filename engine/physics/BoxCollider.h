#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box of Size centred on Center.
class BoxCollider : public Collider {
  VELMOTH_COMPONENT(BoxCollider)

 public:
  ColliderKind Kind() const override { return ColliderKind::Box; }
  // Full size along each local axis, before the object's scale.
  const Vector3& Size() const { return _size; }
  void SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
  }
  void Fields(FieldVisitor& v) override;

 private:
  Vector3 _size{1, 1, 1};
};

}  // namespace engine
