#pragma once

#include "engine/canvas/Graphic.h"

namespace engine {

// A graphic that draws nothing but still takes touches over its rectangle: a touch
// blocker. Derive from it to cut holes (override IsRaycastLocationValid).
class EmptyGraphic : public Graphic {
  VELMOTH_COMPONENT(EmptyGraphic)
 public:
  void Populate(UiMeshBuilder&, const Color&) override {}
};

}  // namespace engine
