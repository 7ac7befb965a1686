#pragma once

#include <span>
#include <string>

#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/Selectable.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Event.h"
#include "engine/core/Result.h"

namespace engine {

class RectTransform;

// A value between MinValue and MaxValue set by touching or dragging along the slider.
// FillRect grows from the start edge to the value; HandleRect sits at the value (both by
// their anchors, inside their parent). Every change of Value raises OnValueChanged (and
// "onValueChanged"); a release over the slider raises EndDrag with the value (and
// "onEndDrag").
class Slider : public Selectable, public IDragHandler {
  VELMOTH_COMPONENT(Slider)
 public:
  enum class SlideDirection : int32_t {
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3
  };

  float MinValue = 0;
  float MaxValue = 1;
  bool WholeNumbers = false;
  SlideDirection Direction = SlideDirection::LeftToRight;
  RectTransform* FillRect = nullptr;
  RectTransform* HandleRect = nullptr;
  std::string OnValueChangedHandler;
  std::string OnEndDragHandler;
  Event<float> OnValueChanged;
  Event<float> EndDrag;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  Status BindHandlers();

  float Value() const { return _value; }
  // Clamps (and rounds with WholeNumbers); a change is announced.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0 at MinValue, 1 at MaxValue.
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData&) override {}

 private:
  float Clean(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(Vector2 screen);

  float _value = 0;
  Handler _changedHandler;
  Handler _endHandler;
  bool _bound = false;
  bool _tracking = false;
};

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kSlideDirectionNames[] = {
    {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
constexpr std::span<const EnumName> EnumNames(Slider::SlideDirection) {
  return kSlideDirectionNames;
}

}  // namespace engine
