#pragma once

#include "engine/canvas/UiRect.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas;

// The rectangle of a UI object, beside its Transform. The rectangle is placed inside the
// parent's rectangle by anchors (fractions of the parent's size), a pivot (fraction of
// its own size) and offsets in canvas units, as in every retained UI toolkit:
//   size     = parentSize * (AnchorMax - AnchorMin) + SizeDelta
//   position = parentMin + parentSize * lerp(AnchorMin, AnchorMax, Pivot) + AnchoredPosition
// Laying out writes the pivot's position into the Transform's local x and y (z and
// rotation and scale are left alone), so world matrices, corners and hit tests follow the
// ordinary Transform chain. A root canvas sizes its own rectangle to the screen.
// Moving the Transform instead (a tween, a world position set by code) also moves the
// rectangle: when its local x or y differs from what the last layout wrote (or from what
// Awake found) and AnchoredPosition has not changed since, the next layout takes the
// Transform's place as the new AnchoredPosition. When both changed, AnchoredPosition wins.
// Every query refreshes the chain above it, so values are current between canvas passes.
class RectTransform : public Component {
  VELMOTH_COMPONENT(RectTransform)
 public:
  enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };

  Vector2 AnchorMin{0.5f, 0.5f};
  Vector2 AnchorMax{0.5f, 0.5f};
  Vector2 Pivot{0.5f, 0.5f};
  Vector2 AnchoredPosition{0, 0};
  Vector2 SizeDelta{100, 100};

  void Fields(FieldVisitor& v) override;
  void Awake() override;

  // The rectangle in this object's local units, relative to its pivot.
  UiRect Rect();
  Vector2 Size() { return Rect().Size(); }
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vector3 out[4]);
  // Sets SizeDelta so that the size along `axis` becomes `size` with the anchors as they are.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors (0,0)-(1,1) with zero offsets: fills the parent.
  void Stretch();
  // Offsets of the lower-left and upper-right corners from their anchors.
  Vector2 OffsetMin() const { return AnchoredPosition - SizeDelta * Pivot; }
  Vector2 OffsetMax() const { return AnchoredPosition + SizeDelta * (Vector2(1) - Pivot); }
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);

  // Converts a screen point (pixels, origin bottom-left) into this rectangle's local
  // units; false when the canvas cannot map it.
  bool ScreenPointToLocal(Vector2 screen, Vector2& local);
  bool ContainsScreenPoint(Vector2 screen);

  // The parent's RectTransform, or null for a rectangle at the top of a UI tree.
  RectTransform* ParentRect() const;
  // The canvas this rectangle is drawn by (the nearest Canvas at or above it).
  Canvas* GetCanvas() const;

  // Places this rectangle inside `parentRect` (the parent's local rectangle) without
  // refreshing the parents; the canvas pass calls it top-down.
  void ApplyLayout(const UiRect& parentRect);
  // A rectangle at the top of a tree: its size is SizeDelta, its Transform is its own.
  void ApplyRoot();
  // The rectangle as last laid out, without refreshing (for the canvas's own passes).
  const UiRect& LaidOutRect() const { return _rect; }

 private:
  void Refresh();
  UiRect _rect;
  // The local x, y and AnchoredPosition of the last layout (or of Awake), to notice a
  // Transform moved by someone else.
  bool _placed = false;
  Vector2 _placedLocal{0, 0};
  Vector2 _placedAnchored{0, 0};
};

}  // namespace engine
