#pragma once

#include "src/ui/widgets/UIToggleBase.h"

namespace engine {
class SceneObject;
}

namespace Velmoth::UI {

// An on/off switch drawn by two child objects: `_stateOn` is active exactly while on,
// `_stateOff` exactly while off. The pause and settings screens use it for their sound,
// music and vibration switches.
class UIToggleState : public UIToggleBase {
  VELMOTH_COMPONENT(UIToggleState)
 public:
  void Fields(engine::FieldVisitor& v) override;

 protected:
  void ShowState() override;

 private:
  engine::SceneObject* _stateOn = nullptr;
  engine::SceneObject* _stateOff = nullptr;
};

}  // namespace Velmoth::UI
