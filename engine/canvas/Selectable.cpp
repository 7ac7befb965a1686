/*
 * Shows a control's normal, pressed or disabled state as a tint on its graphic or a scale on its
 * Transform. Pointer events only set or clear the pressed flag, and ApplyVisual() turns that flag
 * and the current interactability into the look. It also runs every LateUpdate, so changes to
 * Interactable or to a group above show without a notification.
 */
#include "engine/canvas/Selectable.h"

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/Graphic.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void Selectable::Fields(FieldVisitor& v) {
  v.Field("interactable", Interactable);
  v.Enum("transition", Transition);
  v.Ref("targetGraphic", TargetGraphic);
  v.Field("normalColor", NormalColor);
  v.Field("pressedColor", PressedColor);
  v.Field("disabledColor", DisabledColor);
  v.Field("pressedScale", PressedScale);
}

void Selectable::Awake() {
  if (!TargetGraphic) TargetGraphic = GetComponent<Graphic>();
  ApplyVisual();
}

bool Selectable::IsInteractable() const {
  return Interactable && CanvasGroup::Effective(Object()).Interactable;
}

void Selectable::OnPointerDown(const PointerEventData&) {
  if (!IsInteractable()) return;
  _pressed = true;
  ApplyVisual();
}

void Selectable::OnPointerUp(const PointerEventData&) {
  // Cleared without asking IsInteractable(), so a control disabled while held does not stay
  // pressed.
  _pressed = false;
  ApplyVisual();
}

void Selectable::LateUpdate() {
  ApplyVisual();
}

void Selectable::OnDisable() {
  // Drops the press and restores the scale now, since no later LateUpdate will while the component
  // is disabled.
  _pressed = false;
  ApplyVisual();
}

void Selectable::ApplyVisual() {
  bool interactable = IsInteractable();
  bool pressed = _pressed && interactable;
  if (Transition == TransitionMode::ColorTint && TargetGraphic) {
    TargetGraphic->SetStateTint(!interactable ? DisabledColor
                                : pressed     ? PressedColor
                                              : NormalColor);
  }
  if (Transition == TransitionMode::Scale) {
    Transform& t = GetTransform();
    // _scaled lets the base be captured once per press. Without it a PressedScale of 0.9 would
    // compound to 0.81 on the next frame, and the original scale would be lost.
    if (pressed && !_scaled) {
      _baseScale = t.LocalScale();
      t.SetLocalScale(_baseScale * PressedScale);
      _scaled = true;
    } else if (!pressed && _scaled) {
      t.SetLocalScale(_baseScale);
      _scaled = false;
    }
  }
}

}  // namespace engine
