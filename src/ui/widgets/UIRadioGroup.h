#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace Game {

class UIRadioButton;

// Radio buttons shown by child objects: a touched button is switched on, every other one
// off, and the touched one becomes the last child of its parent so it draws above the
// others. Nothing is painted before the first touch.
class UIRadioGroup : public engine::Component {
  VELMOTH_COMPONENT(UIRadioGroup)
 public:
  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // The switch step a button's touch runs (also for code that selects a button).
  void Switch(UIRadioButton* touched);

 private:
  std::vector<UIRadioButton*> _btnRadios;
};

}  // namespace Game
