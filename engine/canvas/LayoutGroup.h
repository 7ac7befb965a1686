#pragma once

#include <vector>

#include "engine/canvas/TextAnchor.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

// Places the active children of its object inside its rectangle. The canvas calls
// Arrange() during its layout pass, after this rectangle and before its children are laid
// out; a layout group owns its children's anchors (set to the top-left corner), position
// and, where it controls them, size.
class LayoutGroup : public Component {
 public:
  Vector4 Padding{0, 0, 0, 0};  // left, right, top, bottom
  TextAnchor ChildAlignment = TextAnchor::UpperLeft;

  void Fields(FieldVisitor& v) override;
  virtual void Arrange() = 0;

 protected:
  // Children that take part: active, with a RectTransform.
  std::vector<RectTransform*> LayoutChildren() const;
  // The inner rectangle (padding removed) in local units.
  Vector2 InnerMin() const;
  Vector2 InnerSize() const;
  // Places `child` so that its rectangle's top-left corner is `topLeft` (in this
  // rectangle's local units) with the given size.
  void Place(RectTransform& child, Vector2 topLeft, Vector2 size) const;
  // A child's current size (before the group moves its anchors).
  Vector2 ChildSize(RectTransform& child) const;
};

// Lays children out in a row (Horizontal) or a column (Vertical).
class LinearLayoutGroup : public LayoutGroup {
 public:
  float Spacing = 0;
  bool ControlChildWidth = false;
  bool ControlChildHeight = false;
  bool ChildForceExpandWidth = false;
  bool ChildForceExpandHeight = false;

  void Fields(FieldVisitor& v) override;
  void Arrange() override;

 protected:
  explicit LinearLayoutGroup(bool vertical) : _vertical(vertical) {}

 private:
  bool _vertical;
};

}  // namespace engine
