/*
 * Lays a rectangle out inside its parent's and answers queries about its size, corners and hits.
 * Queries go through Rect(), whose Refresh() asks the parent for its own Rect() first, so a chain
 * is laid out from the top down before the answer is read. Each layout remembers the position it
 * wrote and the AnchoredPosition it used, and the next one compares against both to notice a
 * Transform moved from outside.
 */
#include "engine/canvas/RectTransform.h"

#include "engine/canvas/Canvas.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

void RectTransform::Fields(FieldVisitor& v) {
  v.Field("anchorMin", AnchorMin);
  v.Field("anchorMax", AnchorMax);
  v.Field("pivot", Pivot);
  v.Field("anchoredPosition", AnchoredPosition);
  v.Field("sizeDelta", SizeDelta);
}

// Sets the baseline for the first layout: a Transform moved after this is taken over, while the
// place found here gives way to AnchoredPosition.
void RectTransform::Awake() {
  _placed = true;
  _placedLocal = Vector2(GetTransform().LocalPosition());
  _placedAnchored = AnchoredPosition;
}

RectTransform* RectTransform::ParentRect() const {
  Transform* parent = GetTransform().Parent();
  return parent ? parent->Object().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::GetCanvas() const {
  return Object().GetComponentInParent<Canvas>();
}

void RectTransform::ApplyLayout(const UiRect& parentRect) {
  Vector2 parentSize = parentRect.Size();
  Vector2 size = parentSize * (AnchorMax - AnchorMin) + SizeDelta;
  // The pivot is the local origin, so a width of 100 with pivot x 0.5 runs from -50 to 50.
  _rect = {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
  Vector2 anchorRef = parentRect.Min() + parentSize * glm::mix(AnchorMin, AnchorMax, Pivot);
  Transform& t = GetTransform();
  Vector3 local = t.LocalPosition();
  // With anchorRef.x at 0 and a last layout at x 10, a Transform now at 30 makes
  // AnchoredPosition.x 30. Exact comparison works because _placedLocal is the very value written
  // back.
  if (_placed && Vector2(local) != _placedLocal && AnchoredPosition == _placedAnchored)
    AnchoredPosition = Vector2(local) - anchorRef;
  Vector2 pos = anchorRef + AnchoredPosition;
  t.SetLocalPosition({pos.x, pos.y, local.z});
  _placed = true;
  _placedLocal = pos;
  _placedAnchored = AnchoredPosition;
}

void RectTransform::ApplyRoot() {
  // Fitting comes first, so _rect is computed from SizeDelta and Pivot as they stand after it.
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
    canvas->FitRootRect(GetWorld().ScreenWidth(), GetWorld().ScreenHeight());
  _rect = {-Pivot.x * SizeDelta.x, -Pivot.y * SizeDelta.y, SizeDelta.x, SizeDelta.y};
}

void RectTransform::Refresh() {
  if (RectTransform* parent = ParentRect())
    ApplyLayout(parent->Rect());
  else
    ApplyRoot();
}

UiRect RectTransform::Rect() {
  Refresh();
  return _rect;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) {
  UiRect r = Rect();
  const Transform& t = GetTransform();
  out[0] = t.TransformPoint({r.X, r.Y, 0});
  out[1] = t.TransformPoint({r.X, r.Y + r.Height, 0});
  out[2] = t.TransformPoint({r.X + r.Width, r.Y + r.Height, 0});
  out[3] = t.TransformPoint({r.X + r.Width, r.Y, 0});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  RectTransform* parent = ParentRect();
  float parentSize = parent ? parent->Size()[i] : 0.0f;
  // For a parent 400 wide with anchors 0 to 1, a size of 300 gives a SizeDelta of -100. With no
  // parent it is the size itself.
  SizeDelta[i] = size - parentSize * (AnchorMax[i] - AnchorMin[i]);
}

void RectTransform::Stretch() {
  AnchorMin = {0, 0};
  AnchorMax = {1, 1};
  AnchoredPosition = {0, 0};
  SizeDelta = {0, 0};
}

// Keeps the upper-right corner still: with pivot 0.5, an offset of 10 takes 10 off the size and
// moves the position by 5.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - OffsetMin();
  SizeDelta -= offset;
  AnchoredPosition += offset * (Vector2(1) - Pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - OffsetMax();
  SizeDelta += offset;
  AnchoredPosition += offset * Pivot;
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) {
  Canvas* canvas = GetCanvas();
  if (!canvas) return false;
  Rect();  // refreshes the chain, so the Transform matrices are current
  Vector3 world;
  if (!canvas->ScreenToWorldOnPlane(screen, GetTransform(), world)) return false;
  Vector3 p = GetTransform().InverseTransformPoint(world);
  local = {p.x, p.y};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) {
  Vector2 local;
  return ScreenPointToLocal(screen, local) && Rect().Contains(local);
}

}  // namespace engine
