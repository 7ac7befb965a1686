/*
 * Passes the base collider's fields, then the radius, to a visitor.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/scene/FieldVisitor.h"

namespace engine {

void SphereCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v.Field("radius", _radius);
}

}  // namespace engine
