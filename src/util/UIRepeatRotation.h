#pragma once

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

namespace Game {

// Spins its object about Z without end: from start, every frame adds `_stepAngle` degrees
// to an angle that starts at 0 and sets the rotation to (0, 0, angle). The spin is a
// routine of this component, so it stops with it.
class UIRepeatRotation : public engine::Component {
  VELMOTH_COMPONENT(UIRepeatRotation)

 public:
  void Fields(engine::FieldVisitor& v) override;
  void Start() override;

  float _stepAngle = 0;

 private:
  engine::Routine Spin();
};

}  // namespace Game
