/*
 * Turns linear progress into eased progress with one closed formula per curve, and turns a curve
 * into its name. Evaluate keeps no state: it works on its own copies of the arguments, which many
 * cases rescale in place before using them. The three bounce curves are all built from BounceOut,
 * and the elastic ones take their amplitude and phase from ElasticShape. Name depends on its table
 * following the order of the enumeration.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of equal steepness, each shifted to its own stretch of t and raised so that
// neighbours meet at 1. For t = 0.5 the second one applies: t becomes about -0.045 and the result
// is 0.765625.
float BounceOut(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// Phase shift of an elastic curve: an amplitude below 1 cannot reach the end value, so it
// is raised to 1.
void ElasticShape(float& amplitude, float period, float& shift) {
  if (amplitude < 1) {
    amplitude = 1;
    shift = period / 4;
  } else {
    // Chosen so that amplitude * sin(shift * 2π / period) is 1, which makes the curve meet its end
    // value. At amplitude 1 the arcsine is π/2 and the shift is period / 4, the same as in the
    // branch above.
    shift = period / kTwoPi * std::asin(1 / amplitude);
  }
}

}  // namespace

float Easing::Evaluate(Ease ease, float t, float overshoot, float period) {
  // The elastic cases divide by the period, so it must not be 0.
  if (period <= 0) period = DefaultPeriod;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return -t * (t - 2);
    case Ease::InOutQuad:
      // The InOut polynomials double t so that each half of the curve spans one unit. Here 0.75
      // becomes 1.5, then 0.5 after the subtraction, and gives 0.875.
      t *= 2;
      if (t < 1) return 0.5f * t * t;
      t -= 1;
      return -0.5f * (t * (t - 2) - 1);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      t -= 1;
      return t * t * t + 1;
    case Ease::InOutCubic:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t;
      t -= 2;
      return 0.5f * (t * t * t + 2);
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart:
      t -= 1;
      return -(t * t * t * t - 1);
    case Ease::InOutQuart:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t * t;
      t -= 2;
      return -0.5f * (t * t * t * t - 2);
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint:
      t -= 1;
      return t * t * t * t * t + 1;
    case Ease::InOutQuint:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t * t * t;
      t -= 2;
      return 0.5f * (t * t * t * t * t + 2);
    case Ease::InExpo:
      // The power alone gives 2^-10, about 0.001, at t = 0, so the end point is returned exactly.
      // The other exponential curves treat their ends the same way.
      return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
      return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      t *= 2;
      if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
      return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
    case Ease::InCirc:
      // The max keeps rounding, or a t beyond 1, from passing a negative number to sqrt, which
      // would give NaN.
      return -(std::sqrt(std::max(0.0f, 1 - t * t)) - 1);
    case Ease::OutCirc:
      t -= 1;
      return std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::InOutCirc:
      t *= 2;
      if (t < 1) return -0.5f * (std::sqrt(std::max(0.0f, 1 - t * t)) - 1);
      t -= 2;
      return 0.5f * (std::sqrt(std::max(0.0f, 1 - t * t)) + 1);
    case Ease::InElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float shift = 0;
      // Raises overshoot itself to 1 when it is smaller, so the formula below must use it after
      // this call.
      ElasticShape(overshoot, period, shift);
      t -= 1;
      return -(overshoot * std::pow(2.0f, 10 * t) * std::sin((t - shift) * kTwoPi / period));
    }
    case Ease::OutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float shift = 0;
      ElasticShape(overshoot, period, shift);
      return overshoot * std::pow(2.0f, -10 * t) * std::sin((t - shift) * kTwoPi / period) + 1;
    }
    case Ease::InOutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      float shift = 0;
      ElasticShape(overshoot, period, shift);
      t = t * 2 - 1;
      if (t < 0)
        return -0.5f *
               (overshoot * std::pow(2.0f, 10 * t) * std::sin((t - shift) * kTwoPi / period));
      return overshoot * std::pow(2.0f, -10 * t) * std::sin((t - shift) * kTwoPi / period) * 0.5f +
             1;
    }
    case Ease::InBack:
      // Dips below 0 first: with the default overshoot, t = 0.5 gives about -0.088.
      return t * t * ((overshoot + 1) * t - overshoot);
    case Ease::OutBack:
      t -= 1;
      return t * t * ((overshoot + 1) * t + overshoot) + 1;
    case Ease::InOutBack: {
      float s = overshoot * 1.525f;
      t *= 2;
      if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
      t -= 2;
      return 0.5f * (t * t * ((s + 1) * t + s) + 2);
    }
    case Ease::InBounce:
      // An In bounce is the Out bounce mirrored in both time and value.
      return 1 - BounceOut(1 - t);
    case Ease::OutBounce:
      return BounceOut(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return 0.5f * (1 - BounceOut(1 - t * 2));
      return 0.5f * BounceOut(t * 2 - 1) + 0.5f;
  }
  // Reached only by a value outside the enumeration, which then behaves as Linear.
  return t;
}

const char* Easing::Name(Ease ease) {
  // Indexed by the numeric value of Ease: a new curve needs its name at the same position here.
  static const char* const names[] = {
      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",    "OutQuad",
      "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",   "OutQuart",
      "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",    "OutExpo",
      "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic", "OutElastic",
      "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",  "OutBounce",
      "InOutBounce"};
  // A negative value turns into a huge unsigned one, so the single upper check rejects it too.
  auto i = static_cast<size_t>(ease);
  return i < std::size(names) ? names[i] : "Unknown";
}

}  // namespace engine
