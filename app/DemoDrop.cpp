#include "app/DemoDrop.h"

#include "engine/render/ParticleBurst.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace Game {

void DemoDrop::Update() {
  if (_landed) return;
  float dt = GetWorld().GetTime().DeltaTime;
  engine::Transform& t = GetTransform();
  _velocity -= 9.81f * dt;
  engine::Vector3 p = t.Position();
  p.y += _velocity * dt;
  // Turning about world Y keeps the lowest point where it was.
  t.SetRotation(engine::math::AngleAxis(Spin.y * dt, engine::math::Up) * t.Rotation());
  if (p.y <= RestHeight) {
    p.y = RestHeight;
    // Two shrinking bounces, then it lies still.
    _velocity = -_velocity * 0.3f;
    if (++_bounces > 2 || _velocity < 0.3f) {
      _landed = true;
      if (auto* burst = GetComponent<engine::ParticleBurst>()) burst->Play();
    }
  }
  t.SetPosition(p);
}

}  // namespace Game
