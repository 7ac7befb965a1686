/*
 * Checks the widgets that draw a number as a row of digit images, and the counter that runs such a
 * number up to a target. The fixture puts ten sprites of different widths into the sprite catalog
 * and builds each widget from a JSON template under the first UI layer. Tests call ShowNumber and
 * then read the number back by matching the sprites of the active images. As each digit has its
 * own width, sizes and positions also prove that the right digit was measured. The counter tests
 * compare the shown text frame by frame with the eased values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "src/ui/widgets/BitmapNumber.h"
#include "src/ui/widgets/BitmapNumber2.h"
#include "src/ui/widgets/BitmapNumberSprite.h"
#include "src/ui/widgets/BitmapNumberUI.h"
#include "src/ui/widgets/NumberRunBitmapText.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "src/util/TweenFunc.h"
#include "tests/src/ui/UIFixture.h"

using engine::Vector2;

namespace {

// Digit d is (10 + 2d) x 30 pixels, so every digit has its own width.
float DigitWidth(int d) {
  // From 10 for '0' up to 28 for '9'.
  return 10.0f + 2.0f * d;
}

// The widget components and the sprites are registered in the constructor, before a template that
// refers to them is instantiated.
class BitmapNumberTest : public ui_test::UIFixture {
 protected:
  BitmapNumberTest() {
    Velmoth::Common::UI::RegisterWidgetComponents();
    for (int d = 0; d < 10; ++d)
      engine::SpriteCatalog::Add(
          "DigitTest/" + std::to_string(d),
          engine::Sprite::FromImage(engine::Image::Create(static_cast<int>(DigitWidth(d)), 30)));
  }
  // A JSON array in which entry d is the picture of digit d; the order matters, since the widgets
  // pick a sprite by its place in the list.
  static std::string SpriteList() {
    std::string out = "[";
    for (int d = 0; d < 10; ++d)
      out += std::string(d ? "," : "") + "\"DigitTest/" + std::to_string(d) + "\"";
    return out + "]";
  }
  // Returns null after recording a failure, so callers check the result before using it. It uses
  // EXPECT because the fatal ASSERT macros need a function that returns void.
  engine::SceneObject* Make(const std::string& json) {
    auto t = engine::Template::Parse(json, "BitmapNumberTest");
    EXPECT_TRUE(t.Ok()) << t.ErrorMessage();
    if (!t) return nullptr;
    auto made = engine::Instantiator::Instantiate(*t.Value(), &layers[0]->GetTransform(), &world);
    EXPECT_TRUE(made.Ok()) << made.ErrorMessage();
    return made ? made.Value() : nullptr;
  }
  // A number of `type` whose digits are copied from "Digits/Digit"; `extra` adds fields.
  engine::SceneObject* MakeNumber(const std::string& type, int digitCount,
                                  const std::string& extra = "",
                                  const std::string& moreChildren = "") {
    // Both optional pieces are pasted in after an existing entry, so each must begin with its own
    // comma. Whatever is in `moreChildren` becomes a sibling of the sample digit, under "Digits".
    return Make(R"({"name": "Number", "components": [{"type": "RectTransform"},
        {"type": ")" +
                type + R"(", "numberSprites": )" + SpriteList() +
                R"(, "numberImageSample": "Digits/Digit", "digitCount": )" +
                std::to_string(digitCount) + extra + R"(}],
      "children": [{"name": "Digits", "components": [{"type": "RectTransform"}], "children": [
        {"name": "Digit", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]})" +
                moreChildren + "]}]}");
  }
  // The number the images show, read back from their pictures ("" when none is shown).
  static std::string Shown(const std::vector<engine::UiImage*>& images) {
    std::string out;
    for (engine::UiImage* image : images) {
      // Images left over from a longer number are inactive and do not count. An active image with
      // a sprite from elsewhere adds nothing, so the text comes out too short and the comparison
      // fails.
      if (!image->Object().ActiveSelf()) continue;
      for (int d = 0; d < 10; ++d)
        if (image->GetSprite() == engine::SpriteCatalog::Find("DigitTest/" + std::to_string(d)))
          out += static_cast<char>('0' + d);
    }
    return out;
  }
  static float X(engine::UiImage* image) { return image->GetTransform().LocalPosition().x; }
};

TEST_F(BitmapNumberTest, UiDigitsShowTheClampedNumberAtTheirNaturalSizes) {
  struct Row {
    const char* name;
    int number;
    const char* shown;
  };
  // The rows share one widget, so going from "305" or "999" to a shorter number also checks that
  // digits shown before are hidden again.
  const Row rows[] = {
      {"zero", 0, "0"},
      {"one digit", 7, "7"},
      {"all digits", 305, "305"},
      {"largest", 999, "999"},
      {"too large shows the largest", 1234, "999"},
      {"negative shows zero", -42, "0"},
  };
  engine::SceneObject* o = MakeNumber("BitmapNumber", 3);
  ASSERT_NE(o, nullptr);
  auto* number = o->GetComponent<Game::BitmapNumber>();
  // The limit follows from the digit count: three digits reach 999.
  EXPECT_EQ(number->MaxNumber(), 999);
  ASSERT_EQ(number->NumberImages().size(), 3u);
  EXPECT_FALSE(world.Find("UILayer0/Number/Digits/Digit"));  // the sample is only a pattern
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    number->ShowNumber(row.number);
    EXPECT_EQ(Shown(number->NumberImages()), row.shown);
    std::string shown = row.shown;
    // Image 0 holds the leftmost digit, and the images after the last digit are hidden. For 305
    // the widths are 16, 10 and 20.
    for (size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(number->NumberImages()[i]->Rect()->Size(), Vector2(DigitWidth(shown[i] - '0'), 30));
    for (size_t i = shown.size(); i < 3; ++i)
      EXPECT_FALSE(number->NumberImages()[i]->Object().ActiveSelf());
  }
}

// A copy already contains the digit images made for the original, so it has to take those over
// instead of making a second set.
TEST_F(BitmapNumberTest, ACopiedNumberKeepsItsDigitsAndBadSettingsAreReported) {
  engine::SceneObject* o = MakeNumber("BitmapNumberUI", 2);
  ASSERT_NE(o, nullptr);
  engine::SceneObject* copy = engine::Instantiator::Instantiate(*o, &layers[0]->GetTransform());
  auto* number = copy->GetComponent<Game::BitmapNumberUI>();
  ASSERT_EQ(number->NumberImages().size(), 2u);
  EXPECT_EQ(copy->GetTransform().Find("Digits")->ChildCount(), 3);  // sample and two digits
  number->ShowNumber(12);
  EXPECT_EQ(Shown(number->NumberImages()), "12");
  // The copy's list must lead to images under its own "Digits"; otherwise ShowNumber on the copy
  // would change the original.
  for (engine::UiImage* image : number->NumberImages())
    EXPECT_EQ(&image->GetTransform().Parent()->Object(),
              &copy->GetTransform().Find("Digits")->Object());

  // Capturing starts before the widget is built, because the bad settings are reported during that
  // step.
  engine::LogCapture log;
  engine::SceneObject* wide = Make(R"({"name": "Wide", "components": [{"type": "RectTransform"},
      {"type": "BitmapNumber", "numberSprites": ["DigitTest/0"], "digitCount": 12}]})");
  ASSERT_NE(wide, nullptr);
  EXPECT_TRUE(log.Contains("Wide"));
  EXPECT_TRUE(log.Contains("digitCount"));
  EXPECT_TRUE(log.Contains("numberSprites"));
  EXPECT_TRUE(log.Contains("numberImageSample"));
  auto* w = wide->GetComponent<Game::BitmapNumber>();
  // Nine digits are the most that fit: ten nines would exceed 2147483647, the largest 32-bit int.
  EXPECT_EQ(w->MaxNumber(), 999999999);
  w->ShowNumber(5);  // nothing to show it with, and nothing breaks
}

TEST_F(BitmapNumberTest, SpriteDigitsAreCentredWithTheSignAndSpacing) {
  struct Row {
    const char* name;
    int number;
    bool sign;  // a 20-unit-wide sign before the digits
    float spacing;
    std::string shown;
  };
  const Row rows[] = {
      {"sign and three digits", 105, true, 2, "105"},
      {"one digit without sign", 7, false, 0, "7"},
      {"clamped to four nines", 12345, true, 1, "9999"},
      {"negative spacing overlaps", 88, false, -3, "88"},
  };
  // For "105" with spacing 2, the sign takes 0 to 20. The digits are 12, 10 and 20 wide, which
  // puts their centres at 28, 41 and 58 and the end at 68, so "Digits" moves to -34.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string extra = R"(, "spacing": )" + std::to_string(row.spacing) +
                        (row.sign ? R"(, "signImage": "Digits/Sign")" : "");
    engine::SceneObject* o = MakeNumber("BitmapNumber2", 4, extra,
                                        R"(, {"name": "Sign", "components": [
        {"type": "RectTransform", "sizeDelta": [20, 30]}, {"type": "UiImage"}]})");
    ASSERT_NE(o, nullptr);
    auto* number = o->GetComponent<Game::BitmapNumber2>();
    number->ShowNumber(row.number);
    EXPECT_EQ(Shown(number->NumberImages()), row.shown);
    EXPECT_EQ(number->CurrentCount(), static_cast<int>(row.shown.size()));

    // Expected: the sign's left edge at 0, each digit `spacing` after the last one.
    float x = row.sign ? 20 : 0;
    std::vector<float> centres;
    for (char c : row.shown) {
      float w = DigitWidth(c - '0');
      // The gap comes before the digit, so x ends on the digit's right edge and the centre lies
      // half a width back. With spacing -3, the two 26-wide eights have their centres at 10 and
      // 33.
      x += w + row.spacing;
      centres.push_back(x - w / 2);
    }
    RunFrame();  // the canvas lays out: what was placed stays placed
    if (row.sign) {
      EXPECT_FLOAT_EQ(o->GetTransform().Find("Digits/Sign")->LocalPosition().x, 10);
    }
    for (size_t i = 0; i < centres.size(); ++i)
      EXPECT_FLOAT_EQ(X(number->NumberImages()[i]), centres[i]);
    // Moving the parent left by half the total length centres the row, sign included, on the
    // widget's origin.
    EXPECT_FLOAT_EQ(o->GetTransform().Find("Digits")->LocalPosition().x, -x / 2);
    if (row.shown == "9999") {
      // The reported width leaves the spacing out: 20 + 4 * 28 = 132, although the row itself
      // reaches 136 with its four gaps of 1.
      EXPECT_FLOAT_EQ(number->GetWidth(), 20 + 4 * DigitWidth(9));
    }
    // Each row builds its own "Number", so this one is removed at once, before the next is made.
    world.DestroyImmediate(o);
  }
}

TEST_F(BitmapNumberTest, SpriteNumberScalesAndPlacesTheClockAfterTheDigits) {
  engine::SceneObject* o = MakeNumber(
      "BitmapNumberSprite", 3, R"(, "spacing": 2, "scale": 2, "timeSymbolImage": "Digits/Clock")",
      R"(, {"name": "Clock", "components": [
        {"type": "RectTransform", "sizeDelta": [16, 16]}, {"type": "UiImage"}]})");
  ASSERT_NE(o, nullptr);
  auto* number = o->GetComponent<Game::BitmapNumberSprite>();
  engine::Transform* digits = o->GetTransform().Find("Digits");
  engine::Transform* clock = o->GetTransform().Find("Digits/Clock");
  // A scale other than the configured 2 is set first, to show that ShowNumber replaces it rather
  // than leaving or multiplying it.
  digits->SetLocalScale({3, 3, 3});
  number->ShowNumber(42, true);
  EXPECT_EQ(Shown(number->NumberImages()), "42");
  // '4' is 18 wide, '2' 14: centres 11 and 29, the digits end at 36.
  EXPECT_FLOAT_EQ(X(number->NumberImages()[0]), 11);
  EXPECT_FLOAT_EQ(X(number->NumberImages()[1]), 29);
  // Only the digits are centred: half of 36, with neither the clock nor the scale of 2 counted in.
  EXPECT_FLOAT_EQ(digits->LocalPosition().x, -18);
  EXPECT_EQ(digits->LocalScale(), engine::Vector3(2, 2, 2));
  ASSERT_TRUE(clock->Object().ActiveSelf());
  // The digits' end, one more spacing, and half of the clock's width of 16.
  EXPECT_FLOAT_EQ(clock->LocalPosition().x, 36 + 2 + 8);
  EXPECT_FLOAT_EQ(clock->LocalPosition().y, Game::BitmapNumberSprite::TimeSymbolY);

  number->ShowNumber(5, false);
  EXPECT_FALSE(clock->Object().ActiveSelf());
  EXPECT_EQ(number->CurrentCount(), 1);

  // Alpha each frame: white with the given alpha on what is shown.
  number->NumberImages()[2]->SetColor({0, 1, 0, 1});
  number->SetAlpha(0.25f);
  // The colours are set during the frame, so SetAlpha needs one frame before its result can be
  // read.
  RunFrame();
  EXPECT_EQ(number->NumberImages()[0]->GetColor(), engine::Color(1, 1, 1, 0.25f));
  EXPECT_EQ(number->NumberImages()[2]->GetColor(), engine::Color(0, 1, 0, 1));  // hidden digit
  EXPECT_EQ(clock->Object().GetComponent<engine::UiImage>()->GetColor(), engine::Color::White());
}

// The sign is plain red, and the widget's own alpha of 0.5 takes the place of the sign's 1. The
// digits that are shown take the same colour, while the unused third keeps its white.
TEST_F(BitmapNumberTest, Number2TakesTheSignsColourWithItsAlpha) {
  engine::SceneObject* o =
      MakeNumber("BitmapNumber2", 3, R"(, "signImage": "Digits/Sign", "alpha": 0.5)",
                 R"(, {"name": "Sign", "components": [
        {"type": "RectTransform", "sizeDelta": [20, 30]}, {"type": "UiImage", "color": [1, 0, 0, 1]}]})");
  ASSERT_NE(o, nullptr);
  auto* number = o->GetComponent<Game::BitmapNumber2>();
  number->ShowNumber(12);
  RunFrame();
  const engine::Color expected{1, 0, 0, 0.5f};
  EXPECT_EQ(
      o->GetTransform().Find("Digits/Sign")->Object().GetComponent<engine::UiImage>()->GetColor(),
      expected);
  EXPECT_EQ(number->NumberImages()[0]->GetColor(), expected);
  EXPECT_EQ(number->NumberImages()[1]->GetColor(), expected);
  EXPECT_EQ(number->NumberImages()[2]->GetColor(), engine::Color::White());
}

// Puts the counter on the same object as the digits it drives. The sample is a direct child here,
// so its path is just "Digit". The duration of 0.1 s is six frames, and five digits leave room for
// the targets used.
class NumberRunBitmapTextTest : public BitmapNumberTest {
 protected:
  NumberRunBitmapTextTest() {
    engine::SceneObject* o = Make(R"({"name": "Stars", "components": [{"type": "RectTransform"},
        {"type": "BitmapNumberUI", "numberSprites": )" +
                                  SpriteList() +
                                  R"(, "numberImageSample": "Digit", "digitCount": 5},
        {"type": "NumberRunBitmapText", "duration": 0.1}],
      "children": [{"name": "Digit", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]}]})");
    digits = o->GetComponent<Game::BitmapNumberUI>();
    counter = o->GetComponent<Game::NumberRunBitmapText>();
  }
  std::string Now() const { return Shown(digits->NumberImages()); }
  // Collects what is shown after each of n frames, so a whole run can be compared at once.
  std::vector<std::string> Frames(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      RunFrame();
      out.push_back(Now());
    }
    return out;
  }
  // What step k (k frames after the run's first, time-0, step) shows.
  static std::string Eased(int from, int to, int k) {
    // From 100 to 350 at k = 3, half the time has passed: the eased share is 0.707, which gives
    // 276.8 and rounds up to 277. The time is capped at 1, so later steps stay on the target.
    float p = Velmoth::Common::Utils::TweenFunc::sineEaseOut(std::min(1.0f, k / 60.0f / 0.1f));
    return std::to_string(static_cast<int>(std::ceil(p * (to - from) + from)));
  }
  Game::BitmapNumberUI* digits = nullptr;
  Game::NumberRunBitmapText* counter = nullptr;
};

TEST_F(NumberRunBitmapTextTest, RunsFrameByFrameToTheTarget) {
  counter->SetCurrentValue(100);
  EXPECT_EQ(Now(), "100");
  counter->Run(350);
  EXPECT_EQ(Now(), "100");  // the first step counts as time 0
  std::vector<std::string> expected;
  for (int k = 1; k <= 6; ++k) expected.push_back(Eased(100, 350, k));
  expected.push_back("350");
  expected.push_back("350");
  // Six eased steps and two more frames, which show that the number stays at the target once the
  // run is over.
  EXPECT_EQ(Frames(8), expected);
  EXPECT_FALSE(counter->IsRunning());
  EXPECT_EQ(counter->CurrentValue(), 350);
}

// The second run must start from the number on screen, not from the first run's start or target,
// or the display would jump.
TEST_F(NumberRunBitmapTextTest, ARunDuringARunGoesOnFromTheValueShownOverAFreshDuration) {
  counter->SetCurrentValue(0);
  counter->Run(1000);
  RunFrames(3);
  int shown = counter->CurrentValue();
  ASSERT_GT(shown, 0);
  ASSERT_LT(shown, 1000);
  counter->Run(2000);
  EXPECT_TRUE(counter->IsRunning());
  // Unlike a run started from rest, this one spends its first frame on time 0, so the shown value
  // stays for one frame before the six eased steps begin.
  std::vector<std::string> expected{std::to_string(shown)};  // time 0 of the fresh interval
  for (int k = 1; k <= 6; ++k) expected.push_back(Eased(shown, 2000, k));
  expected.push_back("2000");
  EXPECT_EQ(Frames(8), expected);
  EXPECT_FALSE(counter->IsRunning());
}

}  // namespace
