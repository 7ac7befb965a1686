#pragma once

#include <string>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"

namespace engine {

class SceneObject;
class ToggleGroup;

// An on/off control. A tap flips IsOn (within a group: see ToggleGroup); every change
// raises OnValueChanged with the new value, and the handler named in "onValueChanged".
// The "graphic" object (a checkmark) is active exactly while the toggle is on.
class Toggle : public Selectable, public IPointerClickHandler {
  VELMOTH_COMPONENT(Toggle)
 public:
  SceneObject* Checkmark = nullptr;
  ToggleGroup* Group = nullptr;
  std::string OnValueChangedHandler;
  Event<bool> OnValueChanged;

  ~Toggle() override;
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  bool IsOn() const { return _isOn; }
  // Changes the value; a change is announced (listeners and named handler).
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Status BindHandlers();

  void OnPointerClick(const PointerEventData& e) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowState();

  bool _isOn = false;
  Handler _handler;
  bool _bound = false;
  ToggleGroup* _registeredIn = nullptr;
};

}  // namespace engine
