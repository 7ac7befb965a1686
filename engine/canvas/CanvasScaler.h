#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {

// Sits beside a root Canvas and decides how many screen pixels one canvas unit takes.
// The canvas is designed at ReferenceResolution; on a real screen the scale factor is
// interpolated in log2 space between the width ratio (MatchWidthOrHeight = 0) and the
// height ratio (= 1), so the layout keeps its proportions whichever edge is matched.
class CanvasScaler : public Component {
  VELMOTH_COMPONENT(CanvasScaler)
 public:
  Vector2 ReferenceResolution{1080, 1920};
  float MatchWidthOrHeight = 0;

  void Fields(FieldVisitor& v) override;
  // Pixels per canvas unit for a screen of that size (pixels); 1 for a degenerate size.
  float ScaleFactor(int screenWidth, int screenHeight) const;
};

}  // namespace engine
