#pragma once

// Backend-only: includes Bullet. Included by engine/physics .cpp files only.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class RigidBody;
class Transform;
struct ColliderState;

// One Bullet object as the physics world keeps it: a rigid body with its colliders, or one
// static collider. Owned by the world (bodies) or by its collider (static ones).
struct BodyState {
  RigidBody* Rb = nullptr;  // null for a static collider
  ColliderState* StaticCollider = nullptr;
  std::vector<ColliderState*> Colliders;  // attached, in attach order
  std::vector<ColliderState*> Children;   // colliders with a shape, in compound order
  std::unique_ptr<btRigidBody> Object;
  std::unique_ptr<btCompoundShape> Compound;  // when the shape is not one collider's own
  std::unique_ptr<btEmptyShape> Empty;
  btTransform ShapeOffset = btTransform::getIdentity();  // Bullet frame in the owner's frame
  bool InWorld = false;
  bool Dirty = true;
  // A resting dynamic body taken out of the simulation: static in Bullet (mass 0) until
  // something wakes it, when FrozenMass and FrozenInertia are given back.
  bool Frozen = false;
  // Just woken by code: frozen bodies resting on it wake before the next step.
  bool WakeResting = false;
  float CalmSeconds = 0;  // how long it has stayed below the sleep speeds, on the spot
  btTransform CalmFrom = btTransform::getIdentity();  // where its calm stretch began
  // What held it when its calm stretch began: the bodies under and beside it, and whether
  // static ground did. Its calm starts again when one of them is no longer near it.
  std::vector<BodyState*> CalmHolders;
  bool CalmOnGround = false;
  // A frozen body's bodies below and beside it (frozen or asleep when it froze; static
  // ground is not listed), and the frozen bodies that rest or lean on this one. Whichever of them
  // wakes, or leaves, wakes what rests on it. Both stay empty while a body is simulated, except
  // Carried of a body asleep with its island.
  std::vector<BodyState*> Supports;
  std::vector<BodyState*> Carried;
  // Scratch of the freezer's pass: calm now, calm long enough to freeze, lying on static
  // ground, and lying on a body.
  bool Calm = false;
  bool FreezeCandidate = false;
  bool OnStaticGround = false;
  bool OnBody = false;
  // Scratch of the freezer's pass too: the bodies with a contact point near a calm body
  // (within Bullet's breaking distance, so wider than a support's), and whether static
  // ground has one.
  std::vector<BodyState*> Near;
  bool NearGround = false;
  float FrozenMass = 0;
  btVector3 FrozenInertia{0, 0, 0};
  // Its own rolling and spinning friction, while frozen ones stand in (RestingBodyFreezer).
  float FrozenRolling = 0;
  float FrozenSpinning = 0;
  int Group = 0;
  int Mask = 0;
  Vector3 LastPosition{0};
  Quaternion LastRotation{1, 0, 0, 0};
  // The owner transform's change stamp when LastPosition and LastRotation were last taken
  // or checked (0: check again).
  uint64_t SeenStamp = 0;

  // The transform the Bullet object follows: the body's, or the static collider's.
  Transform& OwnerTransform() const;

  // The state behind a Bullet object (its user pointer).
  static BodyState* Of(const btCollisionObject* object) {
    return static_cast<BodyState*>(object->getUserPointer());
  }
};

}  // namespace engine
