#pragma once

#include "engine/scene/Component.h"
#include "src/flow/rules/IComboDisplay.h"

namespace engine {
class Text;
class UiImage;
}  // namespace engine

namespace Game {

// The play screen's combo display: the text "Combo x{n}", shown only while n > 0, and a
// gauge (a filled image) that shows how much of the combo time is left. The combo counter
// drives it through IComboDisplay and runs its countdown on this component, so the
// countdown stops when the screen goes. Main thread only.
class UICombo : public engine::Component, public IComboDisplay {
  VELMOTH_COMPONENT(UICombo)
 public:
  void Fields(engine::FieldVisitor& v) override;

  void SetCombo(int combo) override;
  // The gauge fills to duration / maxDuration, kept within 0..1; a maxDuration that is not
  // positive (or a result that is not a number) empties it.
  void SetDuration(float duration, float maxDuration) override;
  void Reset() override;
  engine::RoutineOwner& RoutineHost() override { return *this; }

 private:
  engine::Text* _textCombo = nullptr;
  engine::UiImage* _imgFillCombo = nullptr;
};

}  // namespace Game
