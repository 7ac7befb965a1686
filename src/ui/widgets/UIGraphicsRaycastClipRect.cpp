/*
 * Decides whether a touch hits the blocker: a point inside the clip rectangle is refused, any
 * other is taken.
 */
#include "src/ui/widgets/UIGraphicsRaycastClipRect.h"

#include "engine/canvas/RectTransform.h"
#include "engine/scene/FieldVisitor.h"

namespace Game {

void UIGraphicsRaycastClipRect::Fields(engine::FieldVisitor& v) {
  UIGraphicsRaycastEmpty::Fields(v);
  v.Ref("clipRect", m_clipRect);
}

bool UIGraphicsRaycastClipRect::IsRaycastLocationValid(engine::Vector2 screenPoint) {
  if (!m_clipRect || m_clipRect->IsDestroyed()) return true;
  engine::Vector2 local;
  // A point that cannot be mapped into the rectangle counts as outside the hole.
  if (!m_clipRect->ScreenPointToLocal(screenPoint, local)) return true;
  return !m_clipRect->Rect().Contains(local);
}

}  // namespace Game
