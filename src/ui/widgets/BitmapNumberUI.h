#pragma once

#include "src/ui/widgets/BitmapNumber.h"

namespace Game {

// The same digit images as BitmapNumber under the name the counters and shop screens use;
// NumberRunBitmapText shows its values through one.
class BitmapNumberUI : public BitmapNumber {
  VELMOTH_COMPONENT(BitmapNumberUI)
};

}  // namespace Game
