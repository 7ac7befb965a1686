#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Game {

// Drops its object under gravity until its lowest point rests at RestHeight, with a
// small bounce, and spins it a little on the way: the demo board's stand-in for rigid
// bodies. Ticks in Update with scaled time. A ParticleBurst beside it plays on landing.
class DemoDrop : public engine::Component {
  VELMOTH_COMPONENT(DemoDrop)

 public:
  float RestHeight = 0;     // world Y of the object's centre when at rest
  engine::Vector3 Spin{0};  // degrees per second while falling; only Y (about world up) is used
  bool Landed() const { return _landed; }

  void Update() override;

 private:
  float _velocity = 0;
  int _bounces = 0;
  bool _landed = false;
};

}  // namespace Game
