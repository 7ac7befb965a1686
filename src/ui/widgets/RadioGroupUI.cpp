/*
 * Keeps one current page and paints the buttons from it; touches arrive through the callbacks set
 * in Awake, while Setup changes the page from code.
 */
#include "src/ui/widgets/RadioGroupUI.h"

#include "engine/scene/FieldVisitor.h"
#include "src/ui/widgets/RadioButtonUI.h"

namespace Game {

void RadioGroupUI::Fields(engine::FieldVisitor& v) {
  v.Ref("radioBtns", _radioBtns);
}

void RadioGroupUI::Awake() {
  // A page given to Setup before Awake is lost here.
  _currentIndex = 0;
  for (RadioButtonUI* button : _radioBtns)
    if (button) button->OnTouched = [this](int index) { TouchedItem(index); };
  Repaint();
}

void RadioGroupUI::Setup(int page) {
  _currentIndex = page;
  Repaint();
}

void RadioGroupUI::TouchedItem(int index) {
  if (index == _currentIndex) return;
  _currentIndex = index;
  // Runs before the repaint, so a Setup call made inside OnChanged decides what is painted.
  if (OnChanged) OnChanged(index);
  Repaint();
}

void RadioGroupUI::Repaint() {
  for (RadioButtonUI* button : _radioBtns)
    if (button) button->EnableButton(button->Index == _currentIndex);
}

}  // namespace Game
