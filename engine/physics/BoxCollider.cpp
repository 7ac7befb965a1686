/*
 * Visits the box's size after the base fields, whose visit already marks the shape changed.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/FieldVisitor.h"

namespace engine {

void BoxCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v.Field("size", _size);
}

}  // namespace engine
