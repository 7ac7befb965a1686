#pragma once

#include "engine/canvas/LayoutGroup.h"

namespace engine {

// Children stacked from top to bottom.
class VerticalLayoutGroup : public LinearLayoutGroup {
  VELMOTH_COMPONENT(VerticalLayoutGroup)
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace engine
