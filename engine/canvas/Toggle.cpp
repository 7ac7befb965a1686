/*
 * Keeps a two-state control in step with its checkmark, its group and its listeners. Value changes
 * from taps and from callers meet in Set, which ignores a repeated value, so handlers run at most
 * once per change. Group membership is taken up in OnEnable and dropped in OnDisable;
 * _registeredIn records the group actually joined, whatever Group says later.
 */
#include "engine/canvas/Toggle.h"

#include <algorithm>

#include "engine/canvas/ToggleGroup.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {

Toggle::~Toggle() {
  if (_registeredIn) _registeredIn->Unregister(this);
}

void Toggle::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v.Field("isOn", _isOn);
  v.Ref("graphic", Checkmark);
  v.Ref("group", Group);
  v.Field("onValueChanged", OnValueChangedHandler);
}

void Toggle::Awake() {
  Selectable::Awake();
  ShowState();
}

void Toggle::Start() {
  if (_bound) return;
  if (Status s = BindHandlers(); !s) Log::Error("{}", s.ErrorMessage());
}

void Toggle::OnEnable() {
  if (Group && Group != _registeredIn) {
    if (_registeredIn) _registeredIn->Unregister(this);
    Group->Register(this);
    _registeredIn = Group;
    if (_isOn) Group->NotifyToggleOn(this);
  }
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (_registeredIn) _registeredIn->Unregister(this);
  _registeredIn = nullptr;
}

Status Toggle::BindHandlers() {
  // Set before resolving, so Start does not try again after an explicit call, even a failed one.
  _bound = true;
  _handler = nullptr;
  if (OnValueChangedHandler.empty()) return {};
  auto result = HandlerRegistry::Resolve(*this, "onValueChanged", OnValueChangedHandler);
  if (!result) return Status::Fail(result.ErrorMessage());
  _handler = std::move(result).Value();
  return {};
}

void Toggle::SetIsOn(bool on) {
  Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
  if (_isOn == on) return;
  _isOn = on;
  ShowState();
  // The others go off and announce it before this toggle announces itself; _isOn is already true,
  // so their listeners see the new state.
  if (on && _registeredIn) _registeredIn->NotifyToggleOn(this);
  if (!notify) return;
  if (_handler) _handler(HandlerArg{on});
  OnValueChanged.Invoke(on);
}

void Toggle::ShowState() {
  if (Checkmark) Checkmark->SetActive(_isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  if (_isOn && _registeredIn && !_registeredIn->AllowSwitchOff) return;
  SetIsOn(!_isOn);
}

}  // namespace engine
