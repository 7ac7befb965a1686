#include "engine/physics/ConvexHullCollider.h"

#include "engine/scene/FieldVisitor.h"

namespace engine {

// The hull is not a template field: the code that builds the model sets it.
void ConvexHullCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
}

}  // namespace engine
