/*
 * Keeps a switch's value in step with the wrapped engine toggle and tells the handlers about it.
 * Changes made on the toggle arrive in OnChange through the listener set in Awake. Changes made
 * from code set the toggle too, so they can reach OnChange by that way as well.
 */
#include "src/ui/widgets/UIToggleBase.h"

#include <algorithm>

#include "engine/canvas/Toggle.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace Velmoth::UI {

void UIToggleBase::VisitToggleFields(engine::FieldVisitor& v) {
  v.Ref("toggle", _toggle);
}

void UIToggleBase::Awake() {
  if (!_toggle) {
    engine::Log::Error("{}: {} has no \"toggle\" to wrap; it shows its own value only",
                       Object().Name(), TypeName());
    ShowState();
    return;
  }
  // The toggle may outlive this component (it can sit on another object).
  std::weak_ptr<bool> alive = _alive;
  _toggle->OnValueChanged.Subscribe([this, alive](bool on) {
    if (!alive.expired()) OnChange(on);
  });
  // Copied without OnChange, so starting up tells no handler.
  _isOn = _toggle->IsOn();
  ShowState();
}

void UIToggleBase::OnChange(bool isOn) {
  _isOn = isOn;
  // Shown before the handlers run, so they find both the picture and IsOn() up to date.
  ShowState();
  _realOnChanged.Invoke(_isOn);
}

void UIToggleBase::SetIsOn(bool isOn) {
  _isOn = isOn;
  if (_toggle) _toggle->SetIsOn(isOn);
  OnChange(_isOn);
}

engine::ListenerId UIToggleBase::AddOnChange(ChangeHandler handler) {
  engine::ListenerId id = _realOnChanged.Subscribe(std::move(handler));
  if (id) _delegates.push_back(id);
  return id;
}

void UIToggleBase::RemoveOnChange(engine::ListenerId id) {
  _realOnChanged.Unsubscribe(id);
  std::erase(_delegates, id);
}

void UIToggleBase::RemoveAllListeners() {
  for (engine::ListenerId id : _delegates) _realOnChanged.Unsubscribe(id);
  _delegates.clear();
}

void UIToggleBase::SetInitValue(bool isOn) {
  _isOn = isOn;
  if (_toggle) _toggle->SetIsOn(isOn);
  ShowState();
  _realOnChanged.Invoke(isOn);
}

void UIToggleBase::setValue(bool isOn) {
  // `_isOn` follows only through the toggle's event, so without a toggle it keeps its value.
  if (_toggle) _toggle->SetIsOn(isOn);
}

}  // namespace Velmoth::UI
