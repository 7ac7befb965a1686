#pragma once

#include "engine/core/Color.h"

namespace engine {

// Something with a colour that fades and colour tweens can drive: canvas images and texts,
// group alphas, materials. A component that implements it is the tween's target, so the
// tween ends once that component or its object is destroyed.
class IColorTarget {
 public:
  virtual ~IColorTarget() = default;
  virtual Color TweenColor() const = 0;
  virtual void SetTweenColor(const Color& color) = 0;
};

}  // namespace engine
