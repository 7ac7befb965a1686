#pragma once

#include "engine/canvas/LayoutGroup.h"

namespace engine {

// Children side by side from left to right.
class HorizontalLayoutGroup : public LinearLayoutGroup {
  VELMOTH_COMPONENT(HorizontalLayoutGroup)
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

}  // namespace engine
