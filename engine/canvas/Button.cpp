/*
 * Runs the handler named by the template and then the listeners added in code when the control is
 * clicked, with BindHandlers resolving that name beforehand.
 */
#include "engine/canvas/Button.h"

#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"

namespace engine {

void Button::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v.Field("onClick", OnClickHandler);
}

void Button::Start() {
  if (_bound) return;
  if (Status s = BindHandlers(); !s) Log::Error("{}", s.ErrorMessage());
}

Status Button::BindHandlers() {
  // Set even when resolving fails, so Start does not repeat a bind that was already tried.
  _bound = true;
  _handler = nullptr;
  if (OnClickHandler.empty()) return {};
  auto result = HandlerRegistry::Resolve(*this, "onClick", OnClickHandler);
  if (!result) return Status::Fail(result.ErrorMessage());
  _handler = std::move(result).Value();
  return {};
}

void Button::Click() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  if (_handler) _handler(HandlerArg{});
  OnClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
  Click();
}

}  // namespace engine
