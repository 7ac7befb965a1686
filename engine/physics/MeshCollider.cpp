#include "engine/physics/MeshCollider.h"

#include "engine/scene/FieldVisitor.h"

namespace engine {

// The mesh itself is not a template field: the code that builds the model sets it.
void MeshCollider::Fields(FieldVisitor& v) {
  Collider::Fields(v);
  v.Field("convex", _convex);
}

}  // namespace engine
