#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {
class Toggle;
}

namespace Velmoth::UI {

// The shared part of the game's on/off switches: wraps the engine's Toggle (`_toggle`,
// required in the template), keeps the value in `_isOn`, shows it (ShowState, by the
// subclass) and tells the change handlers added through AddOnChange. At Awake it follows
// the wrapped toggle's changes and copies its value. Main thread only.
class UIToggleBase : public engine::Component {
 public:
  using ChangeHandler = std::function<void(bool isOn)>;

  void Awake() override;

  bool IsOn() const { return _isOn; }
  // Stores the value and sets the wrapped toggle (whose change, when the value differs,
  // runs the change step), then runs the change step itself: a change tells the handlers
  // twice, an unchanged value once.
  void SetIsOn(bool isOn);
  // Adds a change handler; the id removes it again. An empty handler is ignored (id 0).
  engine::ListenerId AddOnChange(ChangeHandler handler);
  void RemoveOnChange(engine::ListenerId id);
  // Takes out every handler added through AddOnChange.
  void RemoveAllListeners();
  // The first value a screen shows: stores it, sets the wrapped toggle, shows it and tells
  // the handlers (once, plus once more through the wrapped toggle when it changed).
  void SetInitValue(bool isOn);
  // Only sets the wrapped toggle (its change event runs the change step).
  void setValue(bool isOn);

  engine::Toggle* WrappedToggle() const { return _toggle; }

 protected:
  // Shows `_isOn`.
  virtual void ShowState() = 0;
  void VisitToggleFields(engine::FieldVisitor& v);

  bool _isOn = false;

 private:
  void OnChange(bool isOn);

  std::vector<engine::ListenerId> _delegates;
  engine::Event<bool> _realOnChanged;
  engine::Toggle* _toggle = nullptr;
  // Lets the wrapped toggle's listener tell whether this component still exists.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Velmoth::UI
