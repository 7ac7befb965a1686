#pragma once

#include <functional>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Game {

// One button of a UIRadioGroup, its state shown by two child objects. A Button on the
// object calls "Touched" (offered as a handler): OnTouched, then OnSwitch with this
// button, each when set; no sound.
class UIRadioButton : public engine::Component, public engine::IHandlerTarget {
  VELMOTH_COMPONENT(UIRadioButton)
 public:
  std::function<void()> OnTouched;
  std::function<void(UIRadioButton*)> OnSwitch;

  void Fields(engine::FieldVisitor& v) override;
  void Handlers(engine::HandlerRegistry& registry) override;

  void Touched();
  // `_stateOn` active exactly when `actived`, `_stateOff` exactly when not.
  void SetActive(bool actived);

 private:
  engine::SceneObject* _stateOn = nullptr;
  engine::SceneObject* _stateOff = nullptr;
};

}  // namespace Game
