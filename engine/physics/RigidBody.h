#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;

// Axes a body may not move or turn about (flags, numbers as templates write them).
enum class RigidbodyConstraints : int32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// How AddForce and AddTorque read their vector.
enum class ForceMode : int32_t {
  Force = 0,           // newtons, over the fixed step
  Acceleration = 5,    // metres per second squared, over the fixed step, ignoring mass
  Impulse = 1,         // newton-seconds, at once
  VelocityChange = 2,  // metres per second, at once, ignoring mass
};

// A body moved by physics (dynamic) or by its transform (kinematic), shaped by the colliders
// on its object and on descendants that have no body of their own. Its object's world
// position and rotation follow the simulation after every step; moving the transform from
// code teleports the body (a dynamic one keeps its velocity).
//
// Settings are properties (SetKinematic(true), SetMass(2)); they take effect before the next
// step. Velocities, forces and sleep act at once on the simulated body. Main thread only.
class RigidBody : public Component {
  VELMOTH_COMPONENT(RigidBody)

 public:
  ~RigidBody() override;

  float Mass() const { return _mass; }
  void SetMass(float mass);
  bool IsKinematic() const { return _isKinematic; }
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return _useGravity; }
  void SetUseGravity(bool useGravity);
  // Linear and angular drag, per second (0 = none).
  float Drag() const { return _drag; }
  void SetDrag(float drag);
  float AngularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);
  RigidbodyConstraints Constraints() const { return _constraints; }
  void SetConstraints(RigidbodyConstraints constraints);

  // World units per second; degrees are not used here: angular velocity is radians per
  // second about each world axis.
  Vector3 Velocity() const;
  void SetVelocity(const Vector3& velocity);
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& velocity);
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // Moves a kinematic body to this world pose during the next step (a dynamic body is
  // placed there). The transform follows after the step.
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void SettingsChanged();

  float _mass = 1;
  bool _isKinematic = false;
  bool _useGravity = true;
  float _drag = 0;
  float _angularDrag = 0.05f;
  RigidbodyConstraints _constraints = RigidbodyConstraints::None;
  // Values kept while the body is not in the simulation, applied when it enters.
  Vector3 _velocity{0};
  Vector3 _angularVelocity{0};
  std::optional<Vector3> _movePosition;
  std::optional<Quaternion> _moveRotation;
  PhysicsWorld* _physics = nullptr;  // set while registered
};

}  // namespace engine
