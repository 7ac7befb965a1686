#pragma once

#include <cstdint>

namespace engine {

// The curves a tween's progress can follow. In: slow start; Out: slow end; InOut: both.
enum class Ease : int32_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Evaluates ease curves. Progress t runs over [0, 1] and every curve maps 0 to 0 and 1 to 1;
// back and elastic curves leave [0, 1] in between.
class Easing {
 public:
  // The ease of a tween that was given none.
  static constexpr Ease Default = Ease::OutQuad;
  // How far back curves overshoot (the classic 10 %).
  static constexpr float DefaultOvershoot = 1.70158f;
  // Period of the elastic curves, as a fraction of the duration.
  static constexpr float DefaultPeriod = 0.3f;

  // `overshoot` is the back curves' overshoot and the elastic curves' amplitude; a period
  // of 0 or less uses DefaultPeriod.
  static float Evaluate(Ease ease, float t, float overshoot = DefaultOvershoot,
                        float period = 0.0f);
  // The ease's name as written in the enumeration ("OutQuad"); "Unknown" when none.
  static const char* Name(Ease ease);
};

}  // namespace engine
