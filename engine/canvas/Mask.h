#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/FieldVisitor.h"

namespace engine {

// Clips the children of its object to its rectangle, like RectMask2D, and may hide the
// object's own graphic (the mask shape) while it does so. Shapes are clipped by their
// rectangle: there is no stencil, so a rounded mask graphic clips as its bounds.
class Mask : public Component {
  VELMOTH_COMPONENT(Mask)
 public:
  bool ShowMaskGraphic = true;
  void Fields(FieldVisitor& v) override { v.Field("showMaskGraphic", ShowMaskGraphic); }
};

}  // namespace engine
