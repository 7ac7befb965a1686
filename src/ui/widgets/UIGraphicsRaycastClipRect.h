#pragma once

#include "src/ui/widgets/UIGraphicsRaycastEmpty.h"

namespace engine {
class RectTransform;
}

namespace Game {

// An invisible touch blocker with a hole: it takes touches over its rectangle except
// those inside `m_clipRect` ("clipRect", optional), which pass through to what lies
// behind (a tutorial lets only the highlighted button be touched). The hole holds its
// minimum edges and not its maximum ones. Without a clip rectangle it blocks everywhere.
class UIGraphicsRaycastClipRect : public UIGraphicsRaycastEmpty {
  VELMOTH_COMPONENT(UIGraphicsRaycastClipRect)
 public:
  engine::RectTransform* m_clipRect = nullptr;

  void Fields(engine::FieldVisitor& v) override;
  bool IsRaycastLocationValid(engine::Vector2 screenPoint) override;
};

}  // namespace Game
