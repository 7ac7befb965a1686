/*
 * Turns presses and drags into a value within a range, moves the fill and handle to match, and
 * tells listeners. A pointer position becomes a fraction of the track, then a value, which Set
 * cleans, stores and, if asked, announces. _tracking links the pointer methods: a press on an
 * interactable control sets it, drags depend on it, and release clears it. Named handlers are
 * called only once BindHandlers has resolved them.
 */
#include "engine/canvas/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/RectTransform.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void Slider::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v.Field("minValue", MinValue);
  v.Field("maxValue", MaxValue);
  v.Field("wholeNumbers", WholeNumbers);
  v.Field("value", _value);
  v.Enum("direction", Direction);
  v.Ref("fillRect", FillRect);
  v.Ref("handleRect", HandleRect);
  v.Field("onValueChanged", OnValueChangedHandler);
  v.Field("onEndDrag", OnEndDragHandler);
}

void Slider::Awake() {
  Selectable::Awake();
  // Fields writes _value directly, so the loaded number is brought into range here, without
  // notifying anyone.
  _value = Clean(_value);
  UpdateVisuals();
}

void Slider::Start() {
  if (_bound) return;
  if (Status s = BindHandlers(); !s) Log::Error("{}", s.ErrorMessage());
}

Status Slider::BindHandlers() {
  _bound = true;
  // Both slots are emptied first, so a name that is now blank or fails to resolve leaves no old
  // handler behind.
  _changedHandler = _endHandler = nullptr;
  std::string errors;
  auto bind = [&](std::string_view field, const std::string& name, Handler& slot) {
    if (name.empty()) return;
    auto result = HandlerRegistry::Resolve(*this, field, name);
    if (result)
      slot = std::move(result).Value();
    else
      errors += (errors.empty() ? "" : "; ") + result.ErrorMessage();
  };
  bind("onValueChanged", OnValueChangedHandler, _changedHandler);
  bind("onEndDrag", OnEndDragHandler, _endHandler);
  if (!errors.empty()) return Status::Fail(errors);
  return {};
}

float Slider::Clean(float v) const {
  // Ordering the ends lets MinValue exceed MaxValue, which std::clamp would not allow: 10 and 0
  // still clamp to 0..10.
  float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
  v = std::clamp(v, lo, hi);
  if (WholeNumbers) v = std::round(v);
  return v;
}

float Slider::NormalizedValue() const {
  if (MaxValue == MinValue) return 0;
  return std::clamp((_value - MinValue) / (MaxValue - MinValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
  SetValue(MinValue + (MaxValue - MinValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetValue(float value) {
  Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
  Set(value, false);
}

void Slider::Set(float v, bool notify) {
  v = Clean(v);
  if (v == _value) {
    // An equal value is not announced, but the anchors are redone because the range or direction
    // may have changed since.
    UpdateVisuals();
    return;
  }
  _value = v;
  UpdateVisuals();
  if (!notify) return;
  if (_changedHandler) _changedHandler(HandlerArg{_value});
  OnValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  bool reverse =
      Direction == SlideDirection::RightToLeft || Direction == SlideDirection::TopToBottom;
  int axis = Direction == SlideDirection::BottomToTop || Direction == SlideDirection::TopToBottom;
  // With t = 0.25, LeftToRight fills 0 to 0.25, while RightToLeft fills 0.75 to 1 and puts the
  // handle at 0.75.
  if (FillRect) {
    FillRect->AnchorMin[axis] = reverse ? 1 - t : 0;
    FillRect->AnchorMax[axis] = reverse ? 1 : t;
  }
  if (HandleRect) HandleRect->AnchorMin[axis] = HandleRect->AnchorMax[axis] = reverse ? 1 - t : t;
}

void Slider::SetFromPointer(Vector2 screen) {
  // The value runs along the area the fill or the handle moves in.
  RectTransform* area = nullptr;
  // The parent is measured because the fill's and handle's own anchors move with the value.
  if (FillRect) area = FillRect->ParentRect();
  if (!area && HandleRect) area = HandleRect->ParentRect();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  Vector2 local;
  if (!area->ScreenPointToLocal(screen, local)) return;
  UiRect r = area->Rect();
  int axis = Direction == SlideDirection::BottomToTop || Direction == SlideDirection::TopToBottom;
  float length = r.Size()[axis];
  if (length <= 0) return;
  // For an area from -100 to 100, a touch at -50 gives 50 / 200 = 0.25, or 0.75 when reversed;
  // touches past the ends are clamped in SetNormalizedValue.
  float t = (local[axis] - r.Min()[axis]) / length;
  if (Direction == SlideDirection::RightToLeft || Direction == SlideDirection::TopToBottom)
    t = 1 - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  _tracking = IsInteractable();
  if (_tracking) SetFromPointer(e.Position);
}

void Slider::OnBeginDrag(const PointerEventData& e) {
  if (_tracking) SetFromPointer(e.Position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (_tracking) SetFromPointer(e.Position);
}

void Slider::OnPointerUp(const PointerEventData& e) {
  Selectable::OnPointerUp(e);
  bool wasTracking = _tracking;
  // Cleared before the callbacks run; a release outside the slider raises no EndDrag but keeps the
  // value already set.
  _tracking = false;
  if (!wasTracking) return;
  auto* rt = GetComponent<RectTransform>();
  if (!rt || !rt->ContainsScreenPoint(e.Position)) return;
  if (_endHandler) _endHandler(HandlerArg{_value});
  EndDrag.Invoke(_value);
}

}  // namespace engine
