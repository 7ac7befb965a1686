#pragma once

#include <span>
#include <string>

#include "engine/canvas/PointerEvents.h"
#include "engine/core/Color.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Graphic;

// Base of the touchable controls (Button, Toggle, Slider). A control is interactable when
// its own flag and every CanvasGroup above it allow it; a control that is not still takes
// touches (it blocks what is behind it) but ignores them. Press feedback: a colour tint on
// the target graphic, or a scale of the object while pressed.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  enum class TransitionMode : int32_t { None = 0, ColorTint = 1, Scale = 2 };

  bool Interactable = true;
  TransitionMode Transition = TransitionMode::ColorTint;
  Graphic* TargetGraphic = nullptr;  // defaults to the graphic on the same object
  Color NormalColor = Color::White();
  Color PressedColor{0.78f, 0.78f, 0.78f, 1};
  Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float PressedScale = 0.92f;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

  bool IsInteractable() const;
  bool IsPressed() const { return _pressed; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

 protected:
  void ApplyVisual();

 private:
  bool _pressed = false;
  bool _scaled = false;
  Vector3 _baseScale{1, 1, 1};
};

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kTransitionModeNames[] = {{"None", 0}, {"ColorTint", 1}, {"Scale", 2}};
constexpr std::span<const EnumName> EnumNames(Selectable::TransitionMode) {
  return kTransitionModeNames;
}

}  // namespace engine
