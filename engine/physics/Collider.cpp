/*
 * Ties a collider to the physics world: enabling registers it, disabling or destruction
 * unregisters it, and the setters all end in ShapeChanged. The _physics pointer is the link, and a
 * null one turns the later calls into no-ops.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"

namespace engine {

Collider::~Collider() {
  // OnDisable normally unregisters; this covers a collider destroyed without it.
  if (_physics) _physics->Unregister(this);
}

void Collider::SetCenter(const Vector3& center) {
  _center = center;
  ShapeChanged();
}
void Collider::SetTrigger(bool trigger) {
  _isTrigger = trigger;
  ShapeChanged();
}
void Collider::SetFriction(float friction) {
  _friction = friction;
  ShapeChanged();
}
void Collider::SetBounciness(float bounciness) {
  _bounciness = bounciness;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // Counted even while unregistered, so edits made then still show up as a version mismatch.
  ++_shapeVersion;
  if (_physics) _physics->MarkDirty(this);
}

Aabb Collider::Bounds() const {
  return _physics ? _physics->ColliderBounds(*this) : Aabb{};
}

void Collider::Fields(FieldVisitor& v) {
  v.Field("center", _center);
  v.Field("isTrigger", _isTrigger);
  v.Field("friction", _friction);
  v.Field("bounciness", _bounciness);
  // The visitor may have written any of these fields, so even a visit that only reads counts as a
  // change.
  ShapeChanged();
}

void Collider::OnEnable() {
  GetWorld().System<PhysicsWorld>().Register(this);
}

void Collider::OnDisable() {
  if (_physics) _physics->Unregister(this);
}

}  // namespace engine
