/*
 * Hands the rigid body and five collider types, one explicit call each, to the single shared
 * component registry.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterPhysicsComponents() {
  // Bound by reference, so the registrations land in the shared instance and not in a local copy.
  auto& r = ComponentRegistry::Instance();
  // Nothing here discovers types: a new collider needs its own line and its header above.
  r.Register<RigidBody>();
  r.Register<BoxCollider>();
  r.Register<SphereCollider>();
  r.Register<CapsuleCollider>();
  r.Register<MeshCollider>();
  r.Register<ConvexHullCollider>();
}

}  // namespace engine
