/*
 * Checks the easing curves as plain functions of progress from 0 to 1, without a world or tweens.
 * It covers the end points of the whole enum range, known values inside, and the fallback and
 * default settings.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::Ease;
using engine::Easing;

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so the values from Linear to InOutBounce must have no gaps, and a
  // curve added after InOutBounce is not covered until the bound moves.
  for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutBounce); ++i) {
    auto ease = static_cast<Ease>(i);
    SCOPED_TRACE(Easing::Name(ease));
    EXPECT_NEAR(Easing::Evaluate(ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Easing::Evaluate(ease, 1.0f), 1.0f, 1e-6f);
    // Only finiteness is checked between the ends, because back and elastic curves may leave the
    // range 0 to 1.
    for (float t = 0.05f; t < 1.0f; t += 0.05f)
      EXPECT_TRUE(std::isfinite(Easing::Evaluate(ease, t)));
  }
}

TEST(EasingTest, KnownValuesInside) {
  struct Row {
    const char* name;
    Ease ease;
    float t;
    float expected;
  };
  // The values follow from the formulas. In-out quad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at
  // 0.75 it mirrors to 1 - 0.125. In expo at 0.5 is 2 to the power -5. Bounce in is 1 minus bounce
  // out at the mirrored time: 1 - 0.765625 = 0.234375.
  const Row rows[] = {
      {"linear", Ease::Linear, 0.3f, 0.3f},
      {"in quad", Ease::InQuad, 0.5f, 0.25f},
      {"out quad", Ease::OutQuad, 0.5f, 0.75f},
      {"in-out quad, first half", Ease::InOutQuad, 0.25f, 0.125f},
      {"in-out quad, second half", Ease::InOutQuad, 0.75f, 0.875f},
      {"in cubic", Ease::InCubic, 0.5f, 0.125f},
      {"out cubic", Ease::OutCubic, 0.5f, 0.875f},
      {"in-out sine", Ease::InOutSine, 0.25f, 0.14644661f},
      {"out sine", Ease::OutSine, 0.5f, 0.70710678f},
      // The back curves dip below 0 (in) or rise above 1 (out) by the same amount.
      {"in back", Ease::InBack, 0.5f, -0.0876975f},
      {"out back", Ease::OutBack, 0.5f, 1.0876975f},
      {"out bounce, second arc", Ease::OutBounce, 0.5f, 0.765625f},
      {"in bounce", Ease::InBounce, 0.5f, 0.234375f},
      {"in expo", Ease::InExpo, 0.5f, 0.03125f},
      {"out circ", Ease::OutCirc, 0.5f, 0.8660254f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(Easing::Evaluate(row.ease, row.t), row.expected, 1e-5f);
  }
}

TEST(EasingTest, ElasticWithZeroPeriodUsesTheDefaultPeriod) {
  for (Ease ease : {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic}) {
    SCOPED_TRACE(Easing::Name(ease));
    // The elastic formula divides by the period, so zero cannot be used as it is. The sample lies
    // inside the curve because the ends are 0 and 1 for any period.
    EXPECT_FLOAT_EQ(Easing::Evaluate(ease, 0.37f, Easing::DefaultOvershoot, 0.0f),
                    Easing::Evaluate(ease, 0.37f, Easing::DefaultOvershoot, Easing::DefaultPeriod));
  }
}

TEST(EasingTest, DefaultIsOutQuad) {
  EXPECT_EQ(Easing::Default, Ease::OutQuad);
  EXPECT_EQ(std::string(Easing::Name(Ease::OutQuad)), "OutQuad");
}

}  // namespace
