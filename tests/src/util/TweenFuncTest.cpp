/*
 * Checks easing curves that map a progress from 0 to 1 onto an eased value, and the interval that
 * steps through them over time. Curves are reached through the dispatcher tweenTo, which takes a
 * type and optional parameters, and are checked in two ways: against double-precision formulas
 * within a tolerance, and by a hash of their exact bits. The first shows that a curve has the
 * right shape, the second that not even its rounding has moved. Further tests cover fallbacks for
 * unknown types, odd periods and short parameter lists, and the interval's handling of its first
 * step, its end and a reset.
 */
#include "src/util/TweenFunc.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/core/Log.h"
#include "src/util/ActionEaseInterval.h"

namespace {

using Velmoth::Common::Utils::ActionEaseInterval;
using Velmoth::Common::Utils::TweenFunc;
using Type = TweenFunc::TweenType;

// The curves of the easing table, written again in double precision as a reference.
double Bounce(double t) {
  // 7.5625 is 2.75 squared, so the first arc reaches exactly 1 at t = 1/2.75. Each later arc
  // starts and ends at 1 and dips less: to 0.75, 0.9375 and 0.984375 at its centre. The arcs
  // therefore join without a jump, for example 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1 at the first
  // limit.
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) return 7.5625 * std::pow(t - 1.5 / 2.75, 2) + 0.75;
  if (t < 2.5 / 2.75) return 7.5625 * std::pow(t - 2.25 / 2.75, 2) + 0.9375;
  return 7.5625 * std::pow(t - 2.625 / 2.75, 2) + 0.984375;
}

TEST(TweenFuncTest, EveryCurveFollowsTheEasingTable) {
  const double pi = std::numbers::pi;
  const double p = 0.3;  // the dispatcher's elastic period without parameters
  struct Row {
    const char* name;
    Type type;
    std::function<double(double)> curve;
  };
  // Some curves capture pi and p by reference; both are locals declared before the table and
  // outlive it.
  const std::vector<Row> rows = {
      {"Linear", Type::Linear, [](double t) { return t; }},
      {"Sine_EaseIn", Type::Sine_EaseIn, [&](double t) { return 1 - std::cos(t * pi / 2); }},
      {"Sine_EaseOut", Type::Sine_EaseOut, [&](double t) { return std::sin(t * pi / 2); }},
      {"Sine_EaseInOut", Type::Sine_EaseInOut,
       [&](double t) { return -0.5 * (std::cos(pi * t) - 1); }},
      {"Quad_EaseIn", Type::Quad_EaseIn, [](double t) { return t * t; }},
      {"Quad_EaseOut", Type::Quad_EaseOut, [](double t) { return -t * (t - 2); }},
      {"Quad_EaseInOut", Type::Quad_EaseInOut,
       [](double t) {
         // In-out curves double the time and play the in form, then the out form, each at half
         // height. Both branches must meet at 0.5: here u = 1 gives 0.5 * 1 on one side and -0.5 *
         // (0 - 1) on the other.
         double u = 2 * t;
         return u < 1 ? 0.5 * u * u : -0.5 * ((u - 1) * (u - 3) - 1);
       }},
      {"Cubic_EaseIn", Type::Cubic_EaseIn, [](double t) { return t * t * t; }},
      {"Cubic_EaseOut", Type::Cubic_EaseOut, [](double t) { return std::pow(t - 1, 3) + 1; }},
      {"Cubic_EaseInOut", Type::Cubic_EaseInOut,
       [](double t) {
         // With an odd power u - 2 keeps its minus sign, so the second half adds 2: at u = 1 it is
         // 0.5 * (-1 + 2) = 0.5.
         double u = 2 * t;
         return u < 1 ? 0.5 * u * u * u : 0.5 * (std::pow(u - 2, 3) + 2);
       }},
      {"Quart_EaseIn", Type::Quart_EaseIn, [](double t) { return std::pow(t, 4); }},
      {"Quart_EaseOut", Type::Quart_EaseOut, [](double t) { return -(std::pow(t - 1, 4) - 1); }},
      {"Quart_EaseInOut", Type::Quart_EaseInOut,
       [](double t) {
         // An even power loses the sign of u - 2, so the second half is negated instead: -0.5 * (1
         // - 2) = 0.5 at the join.
         double u = 2 * t;
         return u < 1 ? 0.5 * std::pow(u, 4) : -0.5 * (std::pow(u - 2, 4) - 2);
       }},
      {"Quint_EaseIn", Type::Quint_EaseIn, [](double t) { return std::pow(t, 5); }},
      {"Quint_EaseOut", Type::Quint_EaseOut, [](double t) { return std::pow(t - 1, 5) + 1; }},
      {"Quint_EaseInOut", Type::Quint_EaseInOut,
       [](double t) {
         double u = 2 * t;
         return u < 1 ? 0.5 * std::pow(u, 5) : 0.5 * (std::pow(u - 2, 5) + 2);
       }},
      {"Expo_EaseIn", Type::Expo_EaseIn,
       [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)) - 0.001; }},
      {"Expo_EaseOut", Type::Expo_EaseOut,
       [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
      {"Expo_EaseInOut", Type::Expo_EaseInOut,
       [](double t) {
         // The ends have no special case: t = 0 gives 0.5 * 2^-10, about 0.000488, and t = 1 falls
         // short of 1 by the same amount.
         double u = 2 * t - 1;
         return t < 0.5 ? 0.5 * std::pow(2, 10 * u) : 0.5 * (2 - std::pow(2, -10 * u));
       }},
      {"Circ_EaseIn", Type::Circ_EaseIn, [](double t) { return -(std::sqrt(1 - t * t) - 1); }},
      {"Circ_EaseOut", Type::Circ_EaseOut,
       [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
      {"Circ_EaseInOut", Type::Circ_EaseInOut,
       [](double t) {
         // Splitting at u = 1 keeps both square roots real, as u and then u - 2 stay between -1
         // and 1.
         double u = 2 * t;
         return u < 1 ? -0.5 * (std::sqrt(1 - u * u) - 1)
                      : 0.5 * (std::sqrt(1 - (u - 2) * (u - 2)) + 1);
       }},
      {"Elastic_EaseIn", Type::Elastic_EaseIn,
       [&](double t) {
         // The quarter-period shift p / 4 makes the sine -1 at v = 0, so the wave arrives at 1. At
         // t = 0 the formula would leave about -0.0005, hence the exact ends.
         if (t == 0 || t == 1) return t;
         double v = t - 1;
         return -std::pow(2, 10 * v) * std::sin((v - p / 4) * 2 * pi / p);
       }},
      {"Elastic_EaseOut", Type::Elastic_EaseOut,
       [&](double t) {
         // Here the formula starts at 0 by itself but would end near 1.0005, so t = 1 needs the
         // exact value.
         if (t == 0 || t == 1) return t;
         return std::pow(2, -10 * t) * std::sin((t - p / 4) * 2 * pi / p) + 1;
       }},
      {"Elastic_EaseInOut", Type::Elastic_EaseInOut,
       [&](double t) {
         if (t == 0 || t == 1) return t;
         // v runs from -1 to 1. At v = 0 the wave is -1, so the first form tends to 0.5 and the
         // second gives -0.5 + 1 = 0.5.
         double v = 2 * t - 1;
         double wave = std::sin((v - p / 4) * 2 * pi / p);
         return v < 0 ? -0.5 * std::pow(2, 10 * v) * wave : 0.5 * std::pow(2, -10 * v) * wave + 1;
       }},
      {"Back_EaseIn", Type::Back_EaseIn, [](double t) { return t * t * (2.70158 * t - 1.70158); }},
      {"Back_EaseOut", Type::Back_EaseOut,
       [](double t) {
         // The two factors differ by exactly 1, which makes the start 0: v = -1 gives -2.70158 +
         // 1.70158 + 1. Between the ends the curve overshoots 1.
         double v = t - 1;
         return v * v * (2.70158 * v + 1.70158) + 1;
       }},
      {"Back_EaseInOut", Type::Back_EaseInOut,
       [](double t) {
         // As in the single forms the factors differ by 1, so both halves give 0.5 at u = 1, where
         // w = -1.
         double u = 2 * t, w = u - 2;
         return u < 1 ? 0.5 * u * u * (3.5949094 * u - 2.5949094)
                      : 0.5 * w * w * (3.5949094 * w + 2.5949094) + 1;
       }},
      {"Bounce_EaseIn", Type::Bounce_EaseIn, [](double t) { return 1 - Bounce(1 - t); }},
      {"Bounce_EaseOut", Type::Bounce_EaseOut, [](double t) { return Bounce(t); }},
      {"Bounce_EaseInOut", Type::Bounce_EaseInOut,
       [](double t) {
         // Two half-size bounces, the first mirrored. For t = 0.25 it takes Bounce(0.5) = 0.765625
         // and gives 0.5 * 0.234375 = 0.1171875.
         return t < 0.5 ? 0.5 * (1 - Bounce(1 - 2 * t)) : 0.5 * Bounce(2 * t - 1) + 0.5;
       }},
  };
  // The samples include both ends and the halfway join, and land in each of the four bounce arcs.
  const float samples[] = {0.0f,  0.1f, 0.2f,  0.25f, 0.3f, 0.45f, 0.5f,
                           0.55f, 0.7f, 0.75f, 0.8f,  0.9f, 0.97f, 1.0f};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (float t : samples) {
      SCOPED_TRACE(t);
      // The reference receives the same float widened to double, so the tolerance covers only the
      // curve's own rounding, not the inexactness of values such as 0.1f.
      EXPECT_NEAR(TweenFunc::tweenTo(t, row.type, nullptr), row.curve(t), 2e-6);
    }
  }
}

// Points every curve is fingerprinted at: 4097 evenly spaced, and eight floats either side
// of each branch limit of the curves (halfway, the bounce limits and their mirror images
// in the in and in-out forms), where a changed comparison or rounding shows first.
std::vector<float> FingerprintPoints() {
  std::vector<float> ts;
  // Dividing by a power of two is exact, so these points carry no rounding of their own and
  // include 0, 0.5 and 1.
  for (int i = 0; i <= 4096; ++i) ts.push_back(static_cast<float>(i) / 4096);
  // The stored hashes depend on the order and number of points, 4097 + 14 * 16 = 4321. Adding,
  // removing or reordering a limit changes every fingerprint, even where two entries have nearly
  // the same value.
  const float limits[] = {0.5f,
                          1 / 2.75f,
                          2 / 2.75f,
                          2.5f / 2.75f,
                          1 - 1 / 2.75f,
                          1 - 2 / 2.75f,
                          1 - 2.5f / 2.75f,
                          0.5f / 2.75f,
                          0.5f - 0.5f / 2.75f,
                          0.5f + 0.5f / 2.75f,
                          1 / 2.75f * 0.5f,
                          0.5f + 0.5f / 2.75f * 2,
                          0.5f - 1 / 2.75f,
                          0.5f + 1.25f / 2.75f};
  for (float limit : limits) {
    float up = limit, down = limit;
    for (int i = 0; i < 8; ++i) {
      // Stepping comes before storing, so the limit itself is not added here, only its neighbours.
      up = std::nextafter(up, 2.0f);
      down = std::nextafter(down, -1.0f);
      ts.push_back(up);
      ts.push_back(down);
    }
  }
  return ts;
}

// FNV-1a over the bit patterns of the curve's values at FingerprintPoints().
uint32_t Fingerprint(Type type, const std::vector<float>* params) {
  uint32_t hash = 2166136261u;
  for (float t : FingerprintPoints()) {
    // Hashing the bits instead of comparing values also tells 0.0 from -0.0.
    const auto bits = std::bit_cast<uint32_t>(TweenFunc::tweenTo(t, type, params));
    // The bytes are taken lowest first by shifting, so the hash does not depend on the machine's
    // byte order.
    for (int k = 0; k < 4; ++k) {
      hash ^= (bits >> (8 * k)) & 0xffu;
      hash *= 16777619u;
    }
  }
  return hash;
}

// Every curve, bit for bit: screens and counters must ease exactly as they always have,
// whichever code (this table's own or the engine's shared curves) computes them. The
// fingerprints were taken from the curves as first written; they hold for the platform's
// libm (sinf, cosf, powf, sqrtf) and change with any rounding change in a curve.
TEST(TweenFuncTest, EveryCurveKeepsItsValuesBitForBit) {
  // Names the parameter list a row uses, so the table can stay constant data; the loop below turns
  // it into a pointer.
  enum class Params { None, Period06, Period0, Bezier };
  const std::vector<float> period06 = {0.6f}, period0 = {0.0f};
  // The odd entries 0.1, -0.2, 1.3 and 1 are the curve's control values. Some lie outside 0 to 1
  // on purpose of range: a clamp in the custom curve would alter the hash.
  const std::vector<float> bezier = {0, 0.1f, 0.3f, -0.2f, 0.6f, 1.3f, 1, 1};
  struct Row {
    const char* name;
    Type type;
    Params params;
    uint32_t fingerprint;
  };
  // The elastic curves appear three times because their period comes from the parameters: the
  // default, a given 0.6, and 0 with its fallback. A mismatch says that some bit changed, not
  // where or by how much; the tolerance test above helps to tell a rounding change from a wrong
  // shape.
  const Row rows[] = {
      {"CUSTOM_EASING", Type::CUSTOM_EASING, Params::Bezier, 0x47fbc27eu},
      {"Linear", Type::Linear, Params::None, 0xcfa05873u},
      {"Sine_EaseIn", Type::Sine_EaseIn, Params::None, 0x5dcf2070u},
      {"Sine_EaseOut", Type::Sine_EaseOut, Params::None, 0xbf0b2fdau},
      {"Sine_EaseInOut", Type::Sine_EaseInOut, Params::None, 0x38d7e209u},
      {"Quad_EaseIn", Type::Quad_EaseIn, Params::None, 0x2e8a1922u},
      {"Quad_EaseOut", Type::Quad_EaseOut, Params::None, 0xf4a988f3u},
      {"Quad_EaseInOut", Type::Quad_EaseInOut, Params::None, 0xc85e219cu},
      {"Cubic_EaseIn", Type::Cubic_EaseIn, Params::None, 0x3b947fb0u},
      {"Cubic_EaseOut", Type::Cubic_EaseOut, Params::None, 0xa581084eu},
      {"Cubic_EaseInOut", Type::Cubic_EaseInOut, Params::None, 0x6075e487u},
      {"Quart_EaseIn", Type::Quart_EaseIn, Params::None, 0x3cb1fe63u},
      {"Quart_EaseOut", Type::Quart_EaseOut, Params::None, 0x944bdc0cu},
      {"Quart_EaseInOut", Type::Quart_EaseInOut, Params::None, 0x35cd4739u},
      {"Quint_EaseIn", Type::Quint_EaseIn, Params::None, 0xcab13fd7u},
      {"Quint_EaseOut", Type::Quint_EaseOut, Params::None, 0x445a0274u},
      {"Quint_EaseInOut", Type::Quint_EaseInOut, Params::None, 0x80c33983u},
      {"Expo_EaseIn", Type::Expo_EaseIn, Params::None, 0x5f8ff084u},
      {"Expo_EaseOut", Type::Expo_EaseOut, Params::None, 0x2d143ecau},
      {"Expo_EaseInOut", Type::Expo_EaseInOut, Params::None, 0x8d1fdb26u},
      {"Circ_EaseIn", Type::Circ_EaseIn, Params::None, 0xc9b0ea0fu},
      {"Circ_EaseOut", Type::Circ_EaseOut, Params::None, 0x2b18ee1cu},
      {"Circ_EaseInOut", Type::Circ_EaseInOut, Params::None, 0x76237ec7u},
      {"Elastic_EaseIn", Type::Elastic_EaseIn, Params::None, 0x4dc27877u},
      {"Elastic_EaseIn period 0.6", Type::Elastic_EaseIn, Params::Period06, 0xf6b23209u},
      {"Elastic_EaseIn period 0", Type::Elastic_EaseIn, Params::Period0, 0xf56f38fbu},
      {"Elastic_EaseOut", Type::Elastic_EaseOut, Params::None, 0xb24a22a8u},
      {"Elastic_EaseOut period 0.6", Type::Elastic_EaseOut, Params::Period06, 0xe4dc0a6cu},
      {"Elastic_EaseOut period 0", Type::Elastic_EaseOut, Params::Period0, 0x291e16f7u},
      {"Elastic_EaseInOut", Type::Elastic_EaseInOut, Params::None, 0xbfb9cd58u},
      {"Elastic_EaseInOut period 0.6", Type::Elastic_EaseInOut, Params::Period06, 0x8d5370fbu},
      {"Elastic_EaseInOut period 0", Type::Elastic_EaseInOut, Params::Period0, 0xef0fed76u},
      {"Back_EaseIn", Type::Back_EaseIn, Params::None, 0x81db2ed1u},
      {"Back_EaseOut", Type::Back_EaseOut, Params::None, 0x13fb16ffu},
      {"Back_EaseInOut", Type::Back_EaseInOut, Params::None, 0xdb897beau},
      {"Bounce_EaseIn", Type::Bounce_EaseIn, Params::None, 0xc0619f94u},
      {"Bounce_EaseOut", Type::Bounce_EaseOut, Params::None, 0x82fbd907u},
      {"Bounce_EaseInOut", Type::Bounce_EaseInOut, Params::None, 0xd63cf3b6u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<float>* params = row.params == Params::Period06  ? &period06
                                       : row.params == Params::Period0 ? &period0
                                       : row.params == Params::Bezier  ? &bezier
                                                                       : nullptr;
    EXPECT_EQ(Fingerprint(row.type, params), row.fingerprint);
  }
}

TEST(TweenFuncTest, StatedValues) {
  // The formula alone would give 2^-10 - 0.001, slightly below zero, so 0 is a special case. The
  // end has none and stays at 1 - 0.001 = 0.999.
  EXPECT_EQ(TweenFunc::tweenTo(0, Type::Expo_EaseIn, nullptr), 0.0f);
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(1, Type::Expo_EaseIn, nullptr), 0.999f);
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(0, Type::Expo_EaseInOut, nullptr), 0.00048828125f);
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(1, Type::Expo_EaseInOut, nullptr), 1 - 0.00048828125f);
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(0.5f, static_cast<Type>(99), nullptr), 0.5f);
  // The end marker of the enum and a negative type both fall back to sine in-out. At 0.3 that is
  // about 0.206, clearly different from the 0.3 a linear fallback would give.
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(0.3f, Type::TWEEN_EASING_MAX, nullptr),
                  TweenFunc::sineEaseInOut(0.3f));
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(0.3f, static_cast<Type>(-2), nullptr),
                  TweenFunc::sineEaseInOut(0.3f));
}

TEST(TweenFuncTest, ElasticPeriods) {
  // The dispatcher's default period is 0.3 for all three, Elastic_EaseInOut included.
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(0.3f, Type::Elastic_EaseInOut, nullptr),
                  TweenFunc::elasticEaseInOut(0.3f, 0.3f));
  // Shows that the period matters at this time, without which the equality above would prove
  // nothing about the default.
  EXPECT_NE(TweenFunc::elasticEaseInOut(0.3f, 0.3f), TweenFunc::elasticEaseInOut(0.3f, 0.45f));
  // The first parameter is the period and replaces the default.
  const std::vector<float> params = {0.6f};
  EXPECT_FLOAT_EQ(TweenFunc::tweenTo(0.3f, Type::Elastic_EaseOut, &params),
                  TweenFunc::elasticEaseOut(0.3f, 0.6f));
  // A period of 0 falls back to 0.45 instead of dividing by zero, in every elastic curve.
  const std::vector<float> zero = {0.0f};
  struct Row {
    const char* name;
    Type type;
    // Points at the curve itself, taking time and period, so the dispatcher's result can be
    // compared with a direct call.
    float (*curve)(float, float);
  };
  const Row rows[] = {{"in", Type::Elastic_EaseIn, TweenFunc::elasticEaseIn},
                      {"out", Type::Elastic_EaseOut, TweenFunc::elasticEaseOut},
                      {"in-out", Type::Elastic_EaseInOut, TweenFunc::elasticEaseInOut}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (float t : {0.1f, 0.4f, 0.8f}) {
      float v = TweenFunc::tweenTo(t, row.type, &zero);
      // A division by a zero period would show up here as NaN or infinity.
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_FLOAT_EQ(v, row.curve(t, 0.45f));
    }
    // A negative period gives the wave of its magnitude.
    for (float t : {0.05f, 0.3f, 0.55f, 0.9f}) {
      SCOPED_TRACE(t);
      // The sine's argument is 2 * pi * v / p - pi / 2, which makes the wave -cos(2 * pi * v / p).
      // Cosine is even, so the sign of p drops out.
      EXPECT_NEAR(row.curve(t, -0.4f), row.curve(t, 0.4f), 1e-6f);
    }
  }
}

TEST(TweenFuncTest, CustomEaseReadsTheOddEntries) {
  // The entries are laid out in pairs and only the second of each pair counts: 0, 0.2, 0.9 and 1.
  // The 99 and -99 would throw the result far off if one were read.
  const std::vector<float> params = {99, 0, -99, 0.2f, 99, 0.9f, -99, 1};
  for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(TweenFunc::tweenTo(t, Type::CUSTOM_EASING, &params),
                TweenFunc::bezieratFunction(0, 0.2f, 0.9f, 1, t), 1e-6f);
  }
  EXPECT_FLOAT_EQ(TweenFunc::customEase(0.3f, nullptr), 0.3f);
  // The capture has to exist before the call whose message it should catch.
  engine::LogCapture log;
  // Four entries are too few, so the curve must hand back the time unchanged and log the reason
  // instead of reading past the end.
  const std::vector<float> tooFew = {0, 0.2f, 0, 0.9f};
  EXPECT_FLOAT_EQ(TweenFunc::customEase(0.3f, &tooFew), 0.3f);
  EXPECT_TRUE(log.Contains("8 needed"));
}

TEST(TweenFuncTest, Extras) {
  EXPECT_FLOAT_EQ(TweenFunc::easeIn(0.5f, 2), 0.25f);
  // easeOut takes the root: 0.25^(1/2) = 0.5. The mirrored power 1 - 0.75^2 would be 0.4375.
  EXPECT_FLOAT_EQ(TweenFunc::easeOut(0.25f, 2), 0.5f);
  EXPECT_FLOAT_EQ(TweenFunc::easeInOut(0.25f, 2), 0.125f);
  // The second half mirrors the first: 1 - 0.5 * (2 * 0.25)^2 = 0.875.
  EXPECT_FLOAT_EQ(TweenFunc::easeInOut(0.75f, 2), 0.875f);
  EXPECT_FLOAT_EQ(TweenFunc::quadraticInOut(0.75f), TweenFunc::quadEaseInOut(0.75f));
  // At 0.5 the Bernstein weights are 1, 3, 3, 1 over 8, so (1 + 6 + 9 + 4) / 8 = 2.5.
  EXPECT_FLOAT_EQ(TweenFunc::bezieratFunction(1, 2, 3, 4, 0.5f), 2.5f);
}

TEST(ActionEaseIntervalTest, FirstStepIsTimeZeroAndProgressClamps) {
  ActionEaseInterval interval(1.0f, Type::Linear);
  EXPECT_FALSE(interval.IsFinished());
  // The first step's delta is dropped, so the elapsed time then runs 0, 0.25, 0.75 and 1.25, the
  // last held at 1.
  EXPECT_FLOAT_EQ(interval.Step(0.5f), 0.0f);
  EXPECT_FLOAT_EQ(interval.Step(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(interval.Step(0.5f), 0.75f);
  EXPECT_FLOAT_EQ(interval.Step(0.5f), 1.0f);
  EXPECT_TRUE(interval.IsFinished());
  interval.Reset();
  EXPECT_FALSE(interval.IsFinished());
  // After a reset the next step counts as the first again, so its 0.9 is dropped too.
  EXPECT_FLOAT_EQ(interval.Step(0.9f), 0.0f);
}

TEST(ActionEaseIntervalTest, ZeroDurationIsFinishedAtOnce) {
  ActionEaseInterval interval(0.0f, Type::Quad_EaseOut);
  // With no duration the interval is finished before any step, yet the first step still returns
  // the start value. From the second step on the progress is 1, with no NaN from dividing by zero.
  EXPECT_TRUE(interval.IsFinished());
  EXPECT_FLOAT_EQ(interval.Step(0.016f), 0.0f);
  EXPECT_FLOAT_EQ(interval.Step(0.016f), 1.0f);
  EXPECT_FLOAT_EQ(interval.Step(0.016f), 1.0f);
}

TEST(ActionEaseIntervalTest, PassesItsParameters) {
  ActionEaseInterval interval(1.0f, Type::Elastic_EaseOut, std::vector<float>{0.6f});
  // Uses up the first step, which returns time zero, so that the 0.3 below is counted in full.
  interval.Step(0);
  EXPECT_FLOAT_EQ(interval.Step(0.3f), TweenFunc::elasticEaseOut(0.3f, 0.6f));
}

}  // namespace
