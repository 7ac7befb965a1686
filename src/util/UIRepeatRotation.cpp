/*
 * Turns an object by a fixed step per frame, so its speed follows the frame rate.
 */
#include "src/util/UIRepeatRotation.h"

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/Transform.h"

namespace Game {

void UIRepeatRotation::Fields(engine::FieldVisitor& v) {
  v.Field("_stepAngle", _stepAngle);
}

void UIRepeatRotation::Start() {
  // Keeps a repeated Start from running two spins at once.
  StopAllRoutines();
  StartRoutine(Spin());
}

engine::Routine UIRepeatRotation::Spin() {
  float angle = 0;
  while (true) {
    angle += _stepAngle;
    GetTransform().SetEulerAngles({0, 0, angle});
    co_await engine::NextFrame();
  }
}

}  // namespace Game
