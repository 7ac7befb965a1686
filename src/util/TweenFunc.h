#pragma once

#include <cstdint>
#include <vector>

namespace Velmoth::Common::Utils {

// The classic easing curves in single precision: each maps a progress t in [0, 1] to an
// eased value (0 at 0 and 1 at 1; back and elastic curves leave [0, 1] in between). Screen
// transitions and running number counters use them through ActionEaseInterval.
//
// Most curves are engine::Easing's (with its default overshoot; the elastic ones with
// amplitude 1 and a quarter-period shift). Five are this table's own because they differ
// from the engine's: Expo_EaseIn ends at 0.999, Expo_EaseInOut's ends are 2^-11 inside
// [0, 1], and the three bounce curves round differently. Outside [0, 1] the shared curves
// follow the engine (elastic and Expo_EaseOut hold their end values, circ curves clamp).
class TweenFunc {
 public:
  enum class TweenType : int32_t {
    CUSTOM_EASING = -1,
    Linear = 0,
    Sine_EaseIn = 1,
    Sine_EaseOut = 2,
    Sine_EaseInOut = 3,
    Quad_EaseIn = 4,
    Quad_EaseOut = 5,
    Quad_EaseInOut = 6,
    Cubic_EaseIn = 7,
    Cubic_EaseOut = 8,
    Cubic_EaseInOut = 9,
    Quart_EaseIn = 10,
    Quart_EaseOut = 11,
    Quart_EaseInOut = 12,
    Quint_EaseIn = 13,
    Quint_EaseOut = 14,
    Quint_EaseInOut = 15,
    Expo_EaseIn = 16,
    Expo_EaseOut = 17,
    Expo_EaseInOut = 18,
    Circ_EaseIn = 19,
    Circ_EaseOut = 20,
    Circ_EaseInOut = 21,
    Elastic_EaseIn = 22,
    Elastic_EaseOut = 23,
    Elastic_EaseInOut = 24,
    Back_EaseIn = 25,
    Back_EaseOut = 26,
    Back_EaseInOut = 27,
    Bounce_EaseIn = 28,
    Bounce_EaseOut = 29,
    Bounce_EaseInOut = 30,
    TWEEN_EASING_MAX = 10000,
  };

  // Evaluates the curve of `type` at `time`. Elastic curves take their period from
  // easingParam[0] when parameters are given, else 0.3; CUSTOM_EASING reads a cubic Bézier
  // from the parameters; a type outside CUSTOM_EASING..Bounce_EaseInOut is Sine_EaseInOut.
  static float tweenTo(float time, TweenType type, const std::vector<float>* easingParam);

  static float linear(float time);
  static float sineEaseIn(float time);
  static float sineEaseOut(float time);
  static float sineEaseInOut(float time);
  static float quadEaseIn(float time);
  static float quadEaseOut(float time);
  static float quadEaseInOut(float time);
  static float cubicEaseIn(float time);
  static float cubicEaseOut(float time);
  static float cubicEaseInOut(float time);
  static float quartEaseIn(float time);
  static float quartEaseOut(float time);
  static float quartEaseInOut(float time);
  static float quintEaseIn(float time);
  static float quintEaseOut(float time);
  static float quintEaseInOut(float time);
  static float expoEaseIn(float time);
  static float expoEaseOut(float time);
  static float expoEaseInOut(float time);
  static float circEaseIn(float time);
  static float circEaseOut(float time);
  static float circEaseInOut(float time);
  // A period of 0 falls back to 0.45 in all three elastic curves; a negative period is
  // the wave of its magnitude.
  static float elasticEaseIn(float time, float period);
  static float elasticEaseOut(float time, float period);
  static float elasticEaseInOut(float time, float period);
  static float backEaseIn(float time);
  static float backEaseOut(float time);
  static float backEaseInOut(float time);
  static float bounceTime(float time);
  static float bounceEaseIn(float time);
  static float bounceEaseOut(float time);
  static float bounceEaseInOut(float time);
  // The y values of a cubic Bézier through four (x, y) control points: entries 1, 3, 5 and 7
  // of `easingParam`. Without parameters it is `time`; with fewer than 8 entries it logs an
  // error and is `time` as well.
  static float customEase(float time, const std::vector<float>* easingParam);

  static float easeIn(float time, float rate);
  static float easeOut(float time, float rate);
  static float easeInOut(float time, float rate);
  static float quadraticIn(float time);
  static float quadraticOut(float time);
  static float quadraticInOut(float time);
  static float bezieratFunction(float a, float b, float c, float d, float t);
};

}  // namespace Velmoth::Common::Utils
