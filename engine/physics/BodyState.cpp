/*
 * Picks the transform a Bullet object follows; with Rb null, StaticCollider and its Owner must be
 * set.
 */
#include "engine/physics/BodyState.h"

#include "engine/physics/Collider.h"
#include "engine/physics/ColliderState.h"
#include "engine/physics/RigidBody.h"

namespace engine {

Transform& BodyState::OwnerTransform() const {
  return Rb ? Rb->GetTransform() : StaticCollider->Owner->GetTransform();
}

}  // namespace engine
