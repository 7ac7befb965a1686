/*
 * Adds up frame times and turns their share of the duration into eased progress.
 */
#include "src/util/ActionEaseInterval.h"

#include <algorithm>
#include <limits>

namespace Velmoth::Common::Utils {

float ActionEaseInterval::Step(float dt) {
  if (_firstTick) {
    _firstTick = false;
    _elapsed = 0;
  } else {
    _elapsed += dt;
  }
  // The tiny lower bound avoids dividing by zero: with duration 0 the first step gives progress 0,
  // and a later one is clamped to 1.
  float progress = _elapsed / std::max(duration, std::numeric_limits<float>::denorm_min());
  progress = std::clamp(progress, 0.0f, 1.0f);
  return TweenFunc::tweenTo(progress, tweenType, easingParam ? &*easingParam : nullptr);
}

void ActionEaseInterval::Reset() {
  _firstTick = true;
  _elapsed = 0;
}

}  // namespace Velmoth::Common::Utils
