#pragma once

#include <span>

#include "engine/canvas/PointerEvents.h"
#include "engine/canvas/UiRect.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// A scroll view: a drag moves Content inside Viewport (this object's rectangle when none
// is set) along the enabled axes. Put a RectMask2D on the viewport to clip the content to
// it. Content that reaches past an end springs back (Elastic, in about Elasticity seconds
// of unscaled time, following the finger at a rubber-band rate while dragged), stops at the
// end (Clamped), or moves freely (Unrestricted). Released with speed and Inertia set, the
// content glides on, losing all but DecelerationRate of its velocity per second. Content
// smaller than the viewport rests at the side its pivot says (top for a pivot y of 1).
// Positions are canvas units of Content's parent; only the finger that began a drag moves
// it. Moves in Update; raises OnValueChanged with NormalizedPosition() when it changes.
class ScrollRect : public Component, public IDragHandler {
  VELMOTH_COMPONENT(ScrollRect)
 public:
  enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  RectTransform* Content = nullptr;
  RectTransform* Viewport = nullptr;
  bool Horizontal = false;
  bool Vertical = true;
  MovementType Movement = MovementType::Elastic;
  float Elasticity = 0.1f;
  bool Inertia = true;
  float DecelerationRate = 0.135f;
  Event<Vector2> OnValueChanged;

  void Fields(FieldVisitor& v) override;
  void Update() override;

  // Canvas units per second of Content's parent.
  Vector2 Velocity() const { return _velocity; }
  void SetVelocity(Vector2 v) { _velocity = v; }
  void StopMovement() { _velocity = {0, 0}; }
  bool IsDragging() const { return _dragging; }

  // (0, 0) shows the bottom-left end of the content, (1, 1) the top-right; an axis whose
  // content fits the viewport reads 0. Setting moves the content at once (clamped to the
  // ends when Movement is not Unrestricted) and stops any glide.
  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 position);
  float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
  float VerticalNormalizedPosition() { return NormalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, NormalizedPosition().y});
  }
  void SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({NormalizedPosition().x, y});
  }

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

 private:
  RectTransform* ViewRect() const;
  // The viewport's and the content's rectangles in the local units of Content's parent.
  bool Bounds(UiRect& view, UiRect& content) const;
  // How far Content must move so that, moved by `delta` first, it stays within its ends.
  Vector2 CalculateOffset(Vector2 delta) const;
  bool PointerLocal(Vector2 screen, Vector2& local) const;
  void SetContentPosition(Vector2 position);
  void ReportIfMoved();

  bool _dragging = false;
  int _fingerId = 0;
  Vector2 _pointerStart{0, 0};
  Vector2 _contentStart{0, 0};
  Vector2 _velocity{0, 0};
  Vector2 _previousPosition{0, 0};
  bool _hasPrevious = false;
  Vector2 _reportedPosition{0, 0};
  bool _reported = false;
};

// The member names templates may write for this enumeration (engine/core/EnumNames.h).
inline constexpr EnumName kMovementTypeNames[] = {
    {"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}};
constexpr std::span<const EnumName> EnumNames(ScrollRect::MovementType) {
  return kMovementTypeNames;
}

}  // namespace engine
