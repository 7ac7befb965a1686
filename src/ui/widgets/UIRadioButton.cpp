/*
 * Passes a touch to its callbacks and shows its state by two objects; the touch itself switches
 * neither, which is left to whoever receives OnSwitch and calls SetActive.
 */
#include "src/ui/widgets/UIRadioButton.h"

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace Game {

void UIRadioButton::Fields(engine::FieldVisitor& v) {
  v.Ref("stateOn", _stateOn);
  v.Ref("stateOff", _stateOff);
}

void UIRadioButton::Handlers(engine::HandlerRegistry& registry) {
  registry.Add("Touched", this, &UIRadioButton::Touched);
}

void UIRadioButton::Touched() {
  if (OnTouched) OnTouched();
  if (OnSwitch) OnSwitch(this);
}

void UIRadioButton::SetActive(bool actived) {
  if (_stateOn) _stateOn->SetActive(actived);
  if (_stateOff) _stateOff->SetActive(!actived);
}

}  // namespace Game
