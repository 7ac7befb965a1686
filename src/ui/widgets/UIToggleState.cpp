/*
 * Shows a toggle's value by activating one of two objects and deactivating the other; either may
 * be left out.
 */
#include "src/ui/widgets/UIToggleState.h"

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace Velmoth::UI {

void UIToggleState::Fields(engine::FieldVisitor& v) {
  VisitToggleFields(v);
  v.Ref("stateOn", _stateOn);
  v.Ref("stateOff", _stateOff);
}

void UIToggleState::ShowState() {
  if (_stateOn) _stateOn->SetActive(_isOn);
  if (_stateOff) _stateOff->SetActive(!_isOn);
}

}  // namespace Velmoth::UI
