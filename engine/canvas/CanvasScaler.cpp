/*
 * Works out the pixels per canvas unit from the screen size and the reference resolution.
 */
#include "engine/canvas/CanvasScaler.h"

#include <cmath>

#include "engine/scene/FieldVisitor.h"

namespace engine {

void CanvasScaler::Fields(FieldVisitor& v) {
  v.Field("referenceResolution", ReferenceResolution);
  v.Field("matchWidthOrHeight", MatchWidthOrHeight);
}

float CanvasScaler::ScaleFactor(int screenWidth, int screenHeight) const {
  if (screenWidth <= 0 || screenHeight <= 0 || ReferenceResolution.x <= 0 ||
      ReferenceResolution.y <= 0)
    return 1.0f;
  float logWidth = std::log2(static_cast<float>(screenWidth) / ReferenceResolution.x);
  float logHeight = std::log2(static_cast<float>(screenHeight) / ReferenceResolution.y);
  float match = std::clamp(MatchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms gives a geometric mean: with width ratio 2, height ratio 1 and match 0.5
  // the result is 2^0.5, about 1.41, not 1.5.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
