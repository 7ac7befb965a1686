/*
 * Lists the fields common to all graphics and looks up their RectTransform on demand, without
 * storing the pointer.
 */
#include "engine/canvas/Graphic.h"

#include "engine/canvas/RectTransform.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"

namespace engine {

void Graphic::Fields(FieldVisitor& v) {
  v.Field("color", _color);
  v.Field("raycastTarget", RaycastTarget);
}

RectTransform* Graphic::Rect() const {
  return GetComponent<RectTransform>();
}

}  // namespace engine
