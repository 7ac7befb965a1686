/*
 * Links a set of buttons so that a touch on one switches the others off, by pointing each button's
 * OnSwitch at Switch.
 */
#include "src/ui/widgets/UIRadioGroup.h"

#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "src/ui/widgets/UIRadioButton.h"

namespace Game {

void UIRadioGroup::Fields(engine::FieldVisitor& v) {
  v.Ref("btnRadios", _btnRadios);
}

void UIRadioGroup::Awake() {
  for (UIRadioButton* button : _btnRadios)
    if (button) button->OnSwitch = [this](UIRadioButton* b) { Switch(b); };
}

void UIRadioGroup::Switch(UIRadioButton* touched) {
  // A null `touched` switches all the listed buttons off.
  for (UIRadioButton* button : _btnRadios)
    if (button) button->SetActive(button == touched);
  if (touched) touched->GetTransform().SetAsLastSibling();
}

}  // namespace Game
