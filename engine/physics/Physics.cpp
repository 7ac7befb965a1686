/*
 * Forwards static calls to the PhysicsWorld of the current World, looked up afresh on each call so
 * that a change of world takes effect at once. With no current world, queries come back empty and
 * setters do nothing.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace engine {

PhysicsWorld* Physics::Current() {
  World* world = World::Current();
  return world ? &world->System<PhysicsWorld>() : nullptr;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
  PhysicsWorld* p = Current();
  return p ? p->Raycast(ray, maxDistance, layerMask) : std::nullopt;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
  PhysicsWorld* p = Current();
  return p ? p->RaycastAll(ray, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* p = Current()) p->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* p = Current();
  // Without a world no pair counts as ignored.
  return p && p->GetIgnoreLayerCollision(a, b);
}

Vector3 Physics::Gravity() {
  PhysicsWorld* p = Current();
  // The fallback lets callers compute with a usable gravity before any world exists.
  return p ? p->Gravity() : Vector3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vector3& gravity) {
  // Without a world the value is dropped, so a later Gravity() will not return it.
  if (PhysicsWorld* p = Current()) p->SetGravity(gravity);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* p = Current()) p->SyncTransforms();
}

}  // namespace engine
