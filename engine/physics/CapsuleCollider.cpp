/*
 * Visits the capsule's dimensions and axis after the base fields, whose visit already marks the
 * shape changed.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/scene/FieldVisitor.h"

namespace engine {

void CapsuleCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v.Field("radius", _radius);
  v.Field("height", _height);
  v.Field("direction", _direction);
}

}  // namespace engine
