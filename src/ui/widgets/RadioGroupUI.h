#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Component.h"

namespace Game {

class RadioButtonUI;

// A page selector of RadioButtonUI buttons: exactly the button whose Index is the current
// page is painted on. At Awake the current page is 0 and the buttons report their touches
// here; a touch on another page makes it current, calls OnChanged and repaints.
class RadioGroupUI : public engine::Component {
  VELMOTH_COMPONENT(RadioGroupUI)
 public:
  std::function<void(int)> OnChanged;

  void Fields(engine::FieldVisitor& v) override;
  void Awake() override;

  // Makes `page` current and repaints, without OnChanged.
  void Setup(int page);
  // A button's touch: nothing when `index` is current already.
  void TouchedItem(int index);
  int CurrentIndex() const { return _currentIndex; }

 private:
  void Repaint();

  std::vector<RadioButtonUI*> _radioBtns;
  int _currentIndex = 0;
};

}  // namespace Game
