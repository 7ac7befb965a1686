#pragma once

#include "engine/canvas/EmptyGraphic.h"

namespace Game {

// An invisible touch blocker: draws nothing but takes every touch over its rectangle.
class UIGraphicsRaycastEmpty : public engine::EmptyGraphic {
  VELMOTH_COMPONENT(UIGraphicsRaycastEmpty)
};

}  // namespace Game
