/*
 * Checks how numbers and colours are read and written as text, then how a text counter runs
 * towards its target. The counter tests drive a 0.1 second run one frame at a time and compare the
 * text after each frame with values worked out from the easing function and the formatter. Each
 * run starts from the value the counter holds, so the tests set or read that value first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/canvas/Text.h"
#include "src/ui/widgets/NumberRunText.h"
#include "src/util/TextUtils.h"
#include "src/util/TweenFunc.h"
#include "tests/support/WorldFixture.h"

using Game::TextUtils;

namespace {

TEST(TextUtilsTest, FormatNumberGroupsThousands) {
  struct Row {
    const char* name;
    int64_t value;
    const char* prefix;
    const char* expected;
  };
  // The prefix stands before the sign, and the value is cut to 32 bits before it is grouped, so
  // 2^32 + 5 prints as "5".
  const Row rows[] = {
      {"zero", 0, "", "0"},
      {"zero with prefix", 0, "$", "$0"},
      {"three digits", 999, "", "999"},
      {"four digits", 1000, "", "1,000"},
      {"negative millions", -1234567, "", "-1,234,567"},
      {"prefix before the sign", -1234, "x", "x-1,234"},
      {"largest 32-bit", 2147483647, "", "2,147,483,647"},
      {"smallest 32-bit", -2147483648LL, "", "-2,147,483,648"},
      {"only the low 32 bits count", (int64_t{1} << 32) + 5, "", "5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TextUtils::FormatNumber(row.value, row.prefix), row.expected);
  }
}

TEST(TextUtilsTest, HexToColorReadsPairsAndAnOptionalAlpha) {
  // Each pair is divided by 255: "80" is 128, so green and alpha become 128 / 255.
  engine::Color a = TextUtils::HexToColor("#FF800080");
  EXPECT_FLOAT_EQ(a.r, 1);
  EXPECT_FLOAT_EQ(a.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(a.b, 0);
  EXPECT_FLOAT_EQ(a.a, 128 / 255.0f);
  // Without a fourth pair alpha is 1; "0x" is accepted like "#", and letters in either case.
  engine::Color b = TextUtils::HexToColor("0x10aB20");
  EXPECT_FLOAT_EQ(b.r, 16 / 255.0f);
  EXPECT_FLOAT_EQ(b.g, 171 / 255.0f);
  EXPECT_FLOAT_EQ(b.a, 1);
  // Unreadable digits give an opaque colour with red 0 instead of an error.
  engine::Color bad = TextUtils::HexToColor("#zz");
  EXPECT_FLOAT_EQ(bad.r, 0);
  EXPECT_FLOAT_EQ(bad.a, 1);
}

class NumberRunTextTest : public testing_support::WorldFixture {
 protected:
  NumberRunTextTest() {
    engine::SceneObject* o = world.CreateObject("Coins");
    // The object stays inactive until the text and the duration are in place, so the counter first
    // becomes active fully set up.
    o->SetActive(false);
    text = o->AddComponent<engine::Text>();
    counter = o->AddComponent<Game::NumberRunText>();
    counter->SetDuration(0.1f);
    o->SetActive(true);
  }
  // The text after each of `frames` frames.
  std::vector<std::string> Texts(int frames) {
    std::vector<std::string> out;
    for (int i = 0; i < frames; ++i) {
      RunFrame();
      out.push_back(text->GetText());
    }
    return out;
  }
  static std::string Eased(int from, int to, int step) {
    // At 60 frames a second, step 3 is 3 / 60 / 0.1 = 0.5 of the run; the cap holds later steps at
    // 1.
    float p = Velmoth::Common::Utils::TweenFunc::sineEaseOut(std::min(1.0f, step / 60.0f / 0.1f));
    return TextUtils::FormatNumber(static_cast<int>(std::ceil(p * (to - from) + from)));
  }
  engine::Text* text;
  Game::NumberRunText* counter;
};

TEST_F(NumberRunTextTest, RunsFrameByFrameToTheTargetAndStops) {
  counter->SetCurrentValue(1000);
  counter->Run(3000);
  EXPECT_EQ(text->GetText(), "1,000");  // the first frame shows the start value
  // Six eased frames, the frame that ends the run, and one more to show that the text then stays
  // put.
  auto seen = Texts(8);
  std::vector<std::string> expected;
  for (int k = 1; k <= 6; ++k) expected.push_back(Eased(1000, 3000, k));
  expected.push_back("3,000");
  expected.push_back("3,000");
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(counter->IsRunning());
  EXPECT_EQ(counter->CurrentValue(), 3000);
}

TEST_F(NumberRunTextTest, ANewRunStartsFromTheValueShown) {
  counter->SetCurrentValue(0);
  counter->Run(600);
  RunFrames(3);
  int shown = counter->CurrentValue();
  ASSERT_GT(shown, 0);
  ASSERT_LT(shown, 600);
  // Started while the first run is under way, it must count down from the value shown, not from 0
  // or 600.
  counter->Run(0);
  auto seen = Texts(7);
  EXPECT_EQ(seen[0], Eased(shown, 0, 1));
  EXPECT_EQ(seen.back(), "0");
}

TEST_F(NumberRunTextTest, RunningToTheValueShownChangesNothingUntilItEnds) {
  counter->SetCurrentValue(42);
  counter->SetText("marker");
  counter->Run(42);
  auto seen = Texts(6);
  // The marker survives because an unchanged value is not written again; the seventh frame writes
  // the final number.
  EXPECT_EQ(seen, std::vector<std::string>(6, "marker"));
  RunFrame();
  EXPECT_EQ(text->GetText(), "42");
  EXPECT_FALSE(counter->IsRunning());
}

}  // namespace
