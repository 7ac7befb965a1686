/*
 * Keeps a body's settings in fields and passes motion calls on to the physics world it is
 * registered with. Setters store the value and mark the body dirty, so the world can pick the
 * change up later, while velocity, force and sleep calls go straight through. Everything turns on
 * _physics: while it is null, velocities live in the fields alone, and forces, torques and sleep
 * requests are dropped.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/World.h"

namespace engine {

RigidBody::~RigidBody() {
  if (_physics) _physics->Unregister(this);
}

void RigidBody::SettingsChanged() {
  if (_physics) _physics->MarkDirty(this);
}

void RigidBody::SetMass(float mass) {
  // Zero, negative and NaN masses all fail the comparison and become 1e-7, so the stored mass
  // stays above zero.
  _mass = mass > 0 ? mass : 1e-7f;
  SettingsChanged();
}
void RigidBody::SetKinematic(bool kinematic) {
  if (_isKinematic == kinematic) return;
  _isKinematic = kinematic;
  SettingsChanged();
}
void RigidBody::SetUseGravity(bool useGravity) {
  _useGravity = useGravity;
  SettingsChanged();
}
void RigidBody::SetDrag(float drag) {
  _drag = drag < 0 ? 0 : drag;
  SettingsChanged();
}
void RigidBody::SetAngularDrag(float drag) {
  _angularDrag = drag < 0 ? 0 : drag;
  SettingsChanged();
}
void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
  _constraints = constraints;
  SettingsChanged();
}

Vector3 RigidBody::Velocity() const {
  return _physics ? _physics->BodyVelocity(*this) : _velocity;
}
void RigidBody::SetVelocity(const Vector3& velocity) {
  _velocity = velocity;
  if (_physics) _physics->SetBodyVelocity(*this, velocity);
}
Vector3 RigidBody::AngularVelocity() const {
  return _physics ? _physics->BodyAngularVelocity(*this) : _angularVelocity;
}
void RigidBody::SetAngularVelocity(const Vector3& velocity) {
  _angularVelocity = velocity;
  if (_physics) _physics->SetBodyAngularVelocity(*this, velocity);
}
void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
  if (_physics) _physics->AddBodyForce(*this, force, mode, false);
}
void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (_physics) _physics->AddBodyForce(*this, torque, mode, true);
}
void RigidBody::Sleep() {
  if (_physics) _physics->SetBodySleeping(*this, true);
}
void RigidBody::WakeUp() {
  if (_physics) _physics->SetBodySleeping(*this, false);
}
bool RigidBody::IsSleeping() const {
  return _physics && _physics->IsBodySleeping(*this);
}
void RigidBody::MovePosition(const Vector3& position) {
  _movePosition = position;
}
void RigidBody::MoveRotation(const Quaternion& rotation) {
  // Normalised on entry, so small drift in the caller's quaternion does not reach the stored pose.
  _moveRotation = glm::normalize(rotation);
}

void RigidBody::Fields(FieldVisitor& v) {
  v.Field("mass", _mass);
  v.Field("isKinematic", _isKinematic);
  v.Field("useGravity", _useGravity);
  v.Field("drag", _drag);
  v.Field("angularDrag", _angularDrag);
  v.Enum("constraints", _constraints);
  // The visitor gets the member itself and can bypass SetMass, so the lower limit is applied
  // again; the negated test also catches NaN.
  if (!(_mass > 0)) _mass = 1e-7f;
  SettingsChanged();
}

void RigidBody::OnEnable() {
  GetWorld().System<PhysicsWorld>().Register(this);
}

void RigidBody::OnDisable() {
  // The velocities are asked for by body, so both reads come before Unregister.
  if (_physics) {
    // Keep the motion so that enabling the body again resumes it.
    _velocity = _physics->BodyVelocity(*this);
    _angularVelocity = _physics->BodyAngularVelocity(*this);
    _physics->Unregister(this);
  }
}

}  // namespace engine
