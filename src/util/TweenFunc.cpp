#include "src/util/TweenFunc.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/Easing.h"

namespace Velmoth::Common::Utils {
namespace {

using engine::Ease;
using engine::Easing;

// The period the elastic curves use when they are given 0.
constexpr float kElasticFallbackPeriod = 0.45f;
// The engine raises an elastic amplitude below 1 to 1 and then shifts the wave by a quarter
// period: the classic elastic curve of this table.
constexpr float kClassicElasticAmplitude = 0.0f;

float Pow2(float x) {
  return std::pow(2.0f, x);
}

// The engine's curve `ease` with its default overshoot, for the curves this table shares
// with it bit for bit over [0, 1] (subnormal progress aside, where a halving may round).
float Shared(Ease ease, float time) {
  return Easing::Evaluate(ease, time);
}

// The engine's elastic curve `ease` with this table's amplitude and period rules: the ends
// are `time` itself and a period of 0 is kElasticFallbackPeriod. The engine takes only
// positive periods; a negative period p gives the same wave as -p (both are
// -cos(2 pi v / |p|) with the quarter-period shift), so its magnitude is passed.
float Elastic(Ease ease, float time, float period) {
  if (time == 0 || time == 1) return time;
  if (period == 0) period = kElasticFallbackPeriod;
  return Easing::Evaluate(ease, time, kClassicElasticAmplitude, std::fabs(period));
}

}  // namespace

float TweenFunc::tweenTo(float time, TweenType type, const std::vector<float>* easingParam) {
  float period = easingParam && !easingParam->empty() ? (*easingParam)[0] : 0.3f;
  switch (type) {
    case TweenType::CUSTOM_EASING:
      return customEase(time, easingParam);
    case TweenType::Linear:
      return linear(time);
    case TweenType::Sine_EaseIn:
      return sineEaseIn(time);
    case TweenType::Sine_EaseOut:
      return sineEaseOut(time);
    case TweenType::Sine_EaseInOut:
      return sineEaseInOut(time);
    case TweenType::Quad_EaseIn:
      return quadEaseIn(time);
    case TweenType::Quad_EaseOut:
      return quadEaseOut(time);
    case TweenType::Quad_EaseInOut:
      return quadEaseInOut(time);
    case TweenType::Cubic_EaseIn:
      return cubicEaseIn(time);
    case TweenType::Cubic_EaseOut:
      return cubicEaseOut(time);
    case TweenType::Cubic_EaseInOut:
      return cubicEaseInOut(time);
    case TweenType::Quart_EaseIn:
      return quartEaseIn(time);
    case TweenType::Quart_EaseOut:
      return quartEaseOut(time);
    case TweenType::Quart_EaseInOut:
      return quartEaseInOut(time);
    case TweenType::Quint_EaseIn:
      return quintEaseIn(time);
    case TweenType::Quint_EaseOut:
      return quintEaseOut(time);
    case TweenType::Quint_EaseInOut:
      return quintEaseInOut(time);
    case TweenType::Expo_EaseIn:
      return expoEaseIn(time);
    case TweenType::Expo_EaseOut:
      return expoEaseOut(time);
    case TweenType::Expo_EaseInOut:
      return expoEaseInOut(time);
    case TweenType::Circ_EaseIn:
      return circEaseIn(time);
    case TweenType::Circ_EaseOut:
      return circEaseOut(time);
    case TweenType::Circ_EaseInOut:
      return circEaseInOut(time);
    case TweenType::Elastic_EaseIn:
      return elasticEaseIn(time, period);
    case TweenType::Elastic_EaseOut:
      return elasticEaseOut(time, period);
    case TweenType::Elastic_EaseInOut:
      return elasticEaseInOut(time, period);
    case TweenType::Back_EaseIn:
      return backEaseIn(time);
    case TweenType::Back_EaseOut:
      return backEaseOut(time);
    case TweenType::Back_EaseInOut:
      return backEaseInOut(time);
    case TweenType::Bounce_EaseIn:
      return bounceEaseIn(time);
    case TweenType::Bounce_EaseOut:
      return bounceEaseOut(time);
    case TweenType::Bounce_EaseInOut:
      return bounceEaseInOut(time);
    default:
      return sineEaseInOut(time);
  }
}

float TweenFunc::linear(float time) {
  return Shared(Ease::Linear, time);
}

float TweenFunc::sineEaseIn(float time) {
  return Shared(Ease::InSine, time);
}

float TweenFunc::sineEaseOut(float time) {
  return Shared(Ease::OutSine, time);
}

float TweenFunc::sineEaseInOut(float time) {
  return Shared(Ease::InOutSine, time);
}

float TweenFunc::quadEaseIn(float time) {
  return Shared(Ease::InQuad, time);
}

float TweenFunc::quadEaseOut(float time) {
  return Shared(Ease::OutQuad, time);
}

float TweenFunc::quadEaseInOut(float time) {
  return Shared(Ease::InOutQuad, time);
}

float TweenFunc::cubicEaseIn(float time) {
  return Shared(Ease::InCubic, time);
}

float TweenFunc::cubicEaseOut(float time) {
  return Shared(Ease::OutCubic, time);
}

float TweenFunc::cubicEaseInOut(float time) {
  return Shared(Ease::InOutCubic, time);
}

float TweenFunc::quartEaseIn(float time) {
  return Shared(Ease::InQuart, time);
}

float TweenFunc::quartEaseOut(float time) {
  return Shared(Ease::OutQuart, time);
}

float TweenFunc::quartEaseInOut(float time) {
  return Shared(Ease::InOutQuart, time);
}

float TweenFunc::quintEaseIn(float time) {
  return Shared(Ease::InQuint, time);
}

float TweenFunc::quintEaseOut(float time) {
  return Shared(Ease::OutQuint, time);
}

float TweenFunc::quintEaseInOut(float time) {
  return Shared(Ease::InOutQuint, time);
}

// The table's own: it ends at 0.999, 0.001 short of the engine's curve.
float TweenFunc::expoEaseIn(float time) {
  return time == 0 ? 0 : Pow2(10 * (time - 1)) - 0.001f;
}

float TweenFunc::expoEaseOut(float time) {
  return Shared(Ease::OutExpo, time);
}

// The table's own: its ends are 2^-11 away from 0 and 1, where the engine's are exact.
float TweenFunc::expoEaseInOut(float time) {
  float u = time * 2 - 1;
  if (time < 0.5f) return 0.5f * Pow2(10 * u);
  return 0.5f * (2 - Pow2(-10 * u));
}

float TweenFunc::circEaseIn(float time) {
  return Shared(Ease::InCirc, time);
}

float TweenFunc::circEaseOut(float time) {
  return Shared(Ease::OutCirc, time);
}

float TweenFunc::circEaseInOut(float time) {
  return Shared(Ease::InOutCirc, time);
}

float TweenFunc::elasticEaseIn(float time, float period) {
  return Elastic(Ease::InElastic, time, period);
}

float TweenFunc::elasticEaseOut(float time, float period) {
  return Elastic(Ease::OutElastic, time, period);
}

float TweenFunc::elasticEaseInOut(float time, float period) {
  return Elastic(Ease::InOutElastic, time, period);
}

float TweenFunc::backEaseIn(float time) {
  return Shared(Ease::InBack, time);
}

float TweenFunc::backEaseOut(float time) {
  return Shared(Ease::OutBack, time);
}

float TweenFunc::backEaseInOut(float time) {
  return Shared(Ease::InOutBack, time);
}

// The bounce curves are the table's own: their branch limits are compared in double
// precision and the square is taken before the factor, which rounds differently from the
// engine's.
float TweenFunc::bounceTime(float time) {
  // The branch limits are compared in double precision, the arithmetic stays single.
  double t = time;
  if (t < 1 / 2.75) return 7.5625f * (time * time);
  if (t < 2 / 2.75) {
    float v = time - 1.5f / 2.75f;
    return 7.5625f * (v * v) + 0.75f;
  }
  if (t < 2.5 / 2.75) {
    float v = time - 2.25f / 2.75f;
    return 7.5625f * (v * v) + 0.9375f;
  }
  float v = time - 2.625f / 2.75f;
  return 7.5625f * (v * v) + 0.984375f;
}

float TweenFunc::bounceEaseIn(float time) {
  return 1 - bounceTime(1 - time);
}

float TweenFunc::bounceEaseOut(float time) {
  return bounceTime(time);
}

float TweenFunc::bounceEaseInOut(float time) {
  if (time < 0.5f) return 0.5f * (1 - bounceTime(1 - time * 2));
  return 0.5f * bounceTime(time * 2 - 1) + 0.5f;
}

float TweenFunc::customEase(float time, const std::vector<float>* easingParam) {
  if (!easingParam) return time;
  const std::vector<float>& p = *easingParam;
  if (p.size() < 8) {
    engine::Log::Error("TweenFunc.customEase: {} easing parameters, 8 needed; easing linearly",
                       p.size());
    return time;
  }
  float u = 1 - time;
  return u * u * u * p[1] + 3 * (u * u) * time * p[3] + 3 * u * (time * time) * p[5] +
         time * time * time * p[7];
}

float TweenFunc::easeIn(float time, float rate) {
  return std::pow(time, rate);
}

float TweenFunc::easeOut(float time, float rate) {
  return std::pow(time, 1 / rate);
}

float TweenFunc::easeInOut(float time, float rate) {
  float u = time * 2;
  if (u < 1) return 0.5f * std::pow(u, rate);
  return 1 - 0.5f * std::pow(2 - u, rate);
}

float TweenFunc::quadraticIn(float time) {
  return quadEaseIn(time);
}

float TweenFunc::quadraticOut(float time) {
  return quadEaseOut(time);
}

float TweenFunc::quadraticInOut(float time) {
  return quadEaseInOut(time);
}

float TweenFunc::bezieratFunction(float a, float b, float c, float d, float t) {
  float u = 1 - t;
  return u * u * u * a + 3 * t * (u * u) * b + 3 * (t * t) * u * c + t * t * t * d;
}

}  // namespace Velmoth::Common::Utils
