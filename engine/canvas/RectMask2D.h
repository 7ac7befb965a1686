#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Clips everything below its object (drawing and touches) to its own rectangle. The
// clip is the screen-aligned bounds of the rectangle, intersected with any clip above.
class RectMask2D : public Component {
  VELMOTH_COMPONENT(RectMask2D)
};

}  // namespace engine
