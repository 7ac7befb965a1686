#include "src/util/TweenFunc.h"

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"

namespace Velmoth::Common::Utils {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kPiX2 = kPi * 2;
// The period the elastic curves use when they are given 0.
constexpr float kElasticFallbackPeriod = 0.45f;

float Pow2(float x) {
  return std::pow(2.0f, x);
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
  return time;
}

float TweenFunc::sineEaseIn(float time) {
  return 1 - std::cos(time * kPi / 2);
}

float TweenFunc::sineEaseOut(float time) {
  return std::sin(time * kPi / 2);
}

float TweenFunc::sineEaseInOut(float time) {
  return -0.5f * (std::cos(kPi * time) - 1);
}

float TweenFunc::quadEaseIn(float time) {
  return time * time;
}

float TweenFunc::quadEaseOut(float time) {
  return -time * (time - 2);
}

float TweenFunc::quadEaseInOut(float time) {
  float u = time * 2;
  if (u < 1) return 0.5f * u * u;
  return -0.5f * ((u - 1) * (u - 3) - 1);
}

float TweenFunc::cubicEaseIn(float time) {
  return time * time * time;
}

float TweenFunc::cubicEaseOut(float time) {
  float v = time - 1;
  return v * v * v + 1;
}

float TweenFunc::cubicEaseInOut(float time) {
  float u = time * 2;
  if (u < 1) return 0.5f * u * u * u;
  float v = u - 2;
  return 0.5f * (v * v * v + 2);
}

float TweenFunc::quartEaseIn(float time) {
  return time * time * time * time;
}

float TweenFunc::quartEaseOut(float time) {
  float v = time - 1;
  return -(v * v * v * v - 1);
}

float TweenFunc::quartEaseInOut(float time) {
  float u = time * 2;
  if (u < 1) return 0.5f * u * u * u * u;
  float v = u - 2;
  return -0.5f * (v * v * v * v - 2);
}

float TweenFunc::quintEaseIn(float time) {
  return time * time * time * time * time;
}

float TweenFunc::quintEaseOut(float time) {
  float v = time - 1;
  return v * v * v * v * v + 1;
}

float TweenFunc::quintEaseInOut(float time) {
  float u = time * 2;
  if (u < 1) return 0.5f * u * u * u * u * u;
  float v = u - 2;
  return 0.5f * (v * v * v * v * v + 2);
}

float TweenFunc::expoEaseIn(float time) {
  return time == 0 ? 0 : Pow2(10 * (time - 1)) - 0.001f;
}

float TweenFunc::expoEaseOut(float time) {
  return time == 1 ? 1 : 1 - Pow2(-10 * time);
}

float TweenFunc::expoEaseInOut(float time) {
  float u = time * 2 - 1;
  if (time < 0.5f) return 0.5f * Pow2(10 * u);
  return 0.5f * (2 - Pow2(-10 * u));
}

float TweenFunc::circEaseIn(float time) {
  return -(std::sqrt(1 - time * time) - 1);
}

float TweenFunc::circEaseOut(float time) {
  float v = time - 1;
  return std::sqrt(1 - v * v);
}

float TweenFunc::circEaseInOut(float time) {
  float u = time * 2;
  if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
  float v = u - 2;
  return 0.5f * (std::sqrt(1 - v * v) + 1);
}

float TweenFunc::elasticEaseIn(float time, float period) {
  if (time == 0 || time == 1) return time;
  // A period of 0 would divide by zero below.
  if (period == 0) period = kElasticFallbackPeriod;
  float s = period / 4;
  float v = time - 1;
  return -Pow2(10 * v) * std::sin((v - s) * kPiX2 / period);
}

float TweenFunc::elasticEaseOut(float time, float period) {
  if (time == 0 || time == 1) return time;
  if (period == 0) period = kElasticFallbackPeriod;
  float s = period / 4;
  return Pow2(-10 * time) * std::sin((time - s) * kPiX2 / period) + 1;
}

float TweenFunc::elasticEaseInOut(float time, float period) {
  if (time == 0 || time == 1) return time;
  if (period == 0) period = kElasticFallbackPeriod;
  float s = period / 4;
  float v = time * 2 - 1;
  if (v < 0) return -0.5f * Pow2(10 * v) * std::sin((v - s) * kPiX2 / period);
  return 0.5f * Pow2(-10 * v) * std::sin((v - s) * kPiX2 / period) + 1;
}

float TweenFunc::backEaseIn(float time) {
  return time * time * (2.70158f * time - 1.70158f);
}

float TweenFunc::backEaseOut(float time) {
  float v = time - 1;
  return v * v * (2.70158f * v + 1.70158f) + 1;
}

float TweenFunc::backEaseInOut(float time) {
  float u = time * 2;
  if (u < 1) return 0.5f * (u * u) * (3.5949094f * u - 2.5949094f);
  float w = u - 2;
  return 0.5f * (w * w) * (3.5949094f * w + 2.5949094f) + 1;
}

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
