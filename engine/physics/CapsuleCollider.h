#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule around Center along one local axis.
class CapsuleCollider : public Collider {
  VELMOTH_COMPONENT(CapsuleCollider)

 public:
  ColliderKind Kind() const override { return ColliderKind::Capsule; }
  float Radius() const { return _radius; }
  void SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
  }
  // Full height including both caps; at least twice the radius.
  float Height() const { return _height; }
  void SetHeight(float height) {
    _height = height;
    ShapeChanged();
  }
  // Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
  int Direction() const { return _direction; }
  void SetDirection(int axis) {
    _direction = axis;
    ShapeChanged();
  }
  void Fields(FieldVisitor& v) override;

 private:
  float _radius = 0.5f;
  float _height = 2;
  int32_t _direction = 1;
};

}  // namespace engine
