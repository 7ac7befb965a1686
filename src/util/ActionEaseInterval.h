#pragma once

#include <optional>
#include <vector>

#include "src/util/TweenFunc.h"

namespace Velmoth::Common::Utils {

// Eased progress over a fixed duration, advanced by frame times: the first Step after
// creation or Reset counts as time 0, later steps add their frame time. Used frame by frame
// by screen transitions and number counters.
class ActionEaseInterval {
 public:
  ActionEaseInterval(float duration, TweenFunc::TweenType tweenType,
                     std::optional<std::vector<float>> easingParam = std::nullopt)
      : duration(duration), tweenType(tweenType), easingParam(std::move(easingParam)) {}

  // Advances by `dt` seconds (ignored on the first step) and returns the eased progress of
  // the elapsed time over the duration, the progress clamped to [0, 1] before easing.
  float Step(float dt);
  void Reset();
  bool IsFinished() const { return _elapsed >= duration; }

  float duration;
  TweenFunc::TweenType tweenType;
  std::optional<std::vector<float>> easingParam;

 private:
  float _elapsed = 0;
  bool _firstTick = true;
};

}  // namespace Velmoth::Common::Utils
