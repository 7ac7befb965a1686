/*
 * Computes where a row, a column or a grid puts the children of a rectangle. Both Arrange()
 * methods gather the children, measure the padded inner area, size the whole block, align it, and
 * then hand top-left corners to Place(). Local y grows upward, so rows and columns start at the
 * inner top and subtract as they go. Place() rewrites anchors and sizes, so child sizes must be
 * read before it runs.
 */
#include "engine/canvas/LayoutGroup.h"

#include <algorithm>

#include "engine/canvas/GridLayoutGroup.h"
#include "engine/canvas/RectTransform.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void LayoutGroup::Fields(FieldVisitor& v) {
  v.Field("padding", Padding);
  v.Enum("childAlignment", ChildAlignment);
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Transform* child : GetTransform().Children()) {
    if (!child->Object().ActiveSelf()) continue;
    if (auto* rt = child->Object().GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

// The lower-left corner, so it takes the left and bottom padding; the top padding shows up through
// InnerSize().
Vector2 LayoutGroup::InnerMin() const {
  const UiRect& r = GetComponent<RectTransform>()->LaidOutRect();
  return {r.X + Padding.x, r.Y + Padding.w};
}

Vector2 LayoutGroup::InnerSize() const {
  const UiRect& r = GetComponent<RectTransform>()->LaidOutRect();
  // Padding larger than the rectangle gives zero, not a negative size.
  return {std::max(0.0f, r.Width - Padding.x - Padding.y),
          std::max(0.0f, r.Height - Padding.z - Padding.w)};
}

// The anchor span's share of the parent plus SizeDelta. After Place() has joined the anchors the
// first part is zero, so repeated passes read back the size that was set.
Vector2 LayoutGroup::ChildSize(RectTransform& child) const {
  Vector2 parentSize = GetComponent<RectTransform>()->LaidOutRect().Size();
  return parentSize * (child.AnchorMax - child.AnchorMin) + child.SizeDelta;
}

void LayoutGroup::Place(RectTransform& child, Vector2 topLeft, Vector2 size) const {
  const UiRect& r = GetComponent<RectTransform>()->LaidOutRect();
  // Anchored at this rectangle's top-left corner.
  Vector2 corner{r.X, r.Y + r.Height};
  child.AnchorMin = child.AnchorMax = {0, 1};
  child.SizeDelta = size;
  Vector2 minCorner{topLeft.x, topLeft.y - size.y};
  // The position is the pivot's distance from the anchor corner. With the corner at (-100, 50),
  // topLeft (-90, 40), size 40 by 20 and a centred pivot, the pivot is at (-70, 30), giving (30,
  // -20).
  child.AnchoredPosition = minCorner + size * child.Pivot - corner;
}

void LinearLayoutGroup::Fields(FieldVisitor& v) {
  LayoutGroup::Fields(v);
  v.Field("spacing", Spacing);
  v.Field("controlChildWidth", ControlChildWidth);
  v.Field("controlChildHeight", ControlChildHeight);
  v.Field("childForceExpandWidth", ChildForceExpandWidth);
  v.Field("childForceExpandHeight", ChildForceExpandHeight);
}

void LinearLayoutGroup::Arrange() {
  if (!GetComponent<RectTransform>()) return;
  auto children = LayoutChildren();
  if (children.empty()) return;
  // Main is the index of the stacking axis (0 for x, 1 for y) and cross the other, so one
  // calculation serves rows and columns.
  int main = _vertical ? 1 : 0;
  int cross = 1 - main;
  Vector2 inner = InnerSize();
  Vector2 innerMin = InnerMin();
  bool controlMain = _vertical ? ControlChildHeight : ControlChildWidth;
  bool controlCross = _vertical ? ControlChildWidth : ControlChildHeight;
  bool expandMain = _vertical ? ChildForceExpandHeight : ChildForceExpandWidth;
  bool expandCross = _vertical ? ChildForceExpandWidth : ChildForceExpandHeight;

  auto n = static_cast<float>(children.size());
  // An equal part of what the gaps leave: 320 wide, 3 children and spacing 10 give (320 - 20) / 3
  // = 100.
  float share = std::max(0.0f, (inner[main] - Spacing * (n - 1)) / n);
  std::vector<Vector2> sizes;
  float total = 0;
  for (RectTransform* child : children) {
    Vector2 size = ChildSize(*child);
    // Resizing needs both the control and the expand flag; otherwise the child keeps its own size.
    if (controlMain && expandMain) size[main] = share;
    if (controlCross && expandCross) size[cross] = inner[cross];
    sizes.push_back(size);
    total += size[main];
  }
  total += Spacing * (n - 1);

  Vector2 align = AnchorFraction(ChildAlignment);
  // Main-axis offset from the start edge (left, or top for a column).
  float mainAlign = _vertical ? 1.0f - align.y : align.x;
  // Children that need more room than there is make this negative, so with centred alignment they
  // overflow both ends equally.
  float cursor = (inner[main] - total) * mainAlign;
  for (size_t i = 0; i < children.size(); ++i) {
    Vector2 size = sizes[i];
    float crossOffset = (inner[cross] - size[cross]) * (_vertical ? align.x : 1.0f - align.y);
    Vector2 topLeft;
    if (_vertical) {
      topLeft = {innerMin.x + crossOffset, innerMin.y + inner.y - cursor};
    } else {
      topLeft = {innerMin.x + cursor, innerMin.y + inner.y - crossOffset};
    }
    Place(*children[i], topLeft, size);
    cursor += size[main] + Spacing;
  }
}

void GridLayoutGroup::Fields(FieldVisitor& v) {
  LayoutGroup::Fields(v);
  v.Field("cellSize", CellSize);
  v.Field("spacing", Spacing);
  v.Enum("constraint", Constraint);
  v.Field("constraintCount", ConstraintCount);
}

void GridLayoutGroup::Arrange() {
  if (!GetComponent<RectTransform>()) return;
  auto children = LayoutChildren();
  if (children.empty()) return;
  Vector2 inner = InnerSize();
  Vector2 innerMin = InnerMin();
  int count = static_cast<int>(children.size());
  int columns = 1;
  if (Constraint == ConstraintMode::FixedColumnCount) {
    columns = std::max(1, ConstraintCount);
  } else if (Constraint == ConstraintMode::FixedRowCount) {
    int rows = std::max(1, ConstraintCount);
    // Rounded up so that no more than the asked rows are needed: 7 children in 3 rows take 3
    // columns.
    columns = (count + rows - 1) / rows;
  } else {
    float step = CellSize.x + Spacing.x;
    // One spacing is added because the last column has no gap after it: width 320, cell 100 and
    // spacing 10 give 330 / 110 = 3. A step of zero or less cannot be divided by, so it means one
    // column.
    columns = step > 0 ? static_cast<int>((inner.x + Spacing.x) / step) : 1;
    columns = std::max(1, columns);
  }
  // Unused columns would widen the block and throw off its alignment; this also keeps the row
  // count at 1 or more.
  columns = std::min(columns, count);
  int rows = (count + columns - 1) / columns;
  Vector2 block{columns * CellSize.x + (columns - 1) * Spacing.x,
                rows * CellSize.y + (rows - 1) * Spacing.y};
  Vector2 align = AnchorFraction(ChildAlignment);
  float left = innerMin.x + (inner.x - block.x) * align.x;
  float top = innerMin.y + inner.y - (inner.y - block.y) * (1.0f - align.y);
  for (int i = 0; i < count; ++i) {
    int col = i % columns, row = i / columns;
    Vector2 topLeft{left + col * (CellSize.x + Spacing.x), top - row * (CellSize.y + Spacing.y)};
    Place(*children[static_cast<size_t>(i)], topLeft, CellSize);
  }
}

}  // namespace engine
