#include "src/ui/widgets/NumberCountUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/UiImage.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "src/ui/widgets/BitmapNumberUI.h"
#include "src/ui/widgets/NumberRunBitmapText.h"
#include "src/ui/widgets/NumberRunText.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "src/util/TextUtils.h"
#include "src/util/TweenFunc.h"
#include "tests/src/ui/UIFixture.h"

namespace {

// Both counters over the same count-up, driven alike: a second run after the first has
// ended, whether it ran to its end or was stopped with its object, counts again.
class NumberCountUpTest : public ui_test::UIFixture {
 protected:
  // One counter under test: its object, the count-up, its own Run and what it shows.
  struct Counter {
    engine::SceneObject* object = nullptr;
    Game::NumberCountUp* countUp = nullptr;
    std::function<void(int)> run;
    std::function<std::string()> shown;
  };

  NumberCountUpTest() {
    Velmoth::Common::UI::RegisterWidgetComponents();
    for (int d = 0; d < 10; ++d)
      engine::SpriteCatalog::Add("CountUpTest/" + std::to_string(d),
                                 engine::Sprite::FromImage(engine::Image::Create(10 + d, 20)));
  }

  engine::SceneObject* Make(const std::string& json) {
    auto t = engine::Template::Parse(json, "NumberCountUpTest");
    EXPECT_TRUE(t.Ok()) << t.ErrorMessage();
    if (!t) return nullptr;
    auto made = engine::Instantiator::Instantiate(*t.Value(), &layers[0]->GetTransform(), &world);
    EXPECT_TRUE(made.Ok()) << made.ErrorMessage();
    return made ? made.Value() : nullptr;
  }

  Counter MakeTextCounter() {
    engine::SceneObject* o = Make(R"({"name": "Coins", "components": [{"type": "RectTransform"},
        {"type": "Text"}, {"type": "NumberRunText", "duration": 0.1}]})");
    auto* counter = o->GetComponent<Game::NumberRunText>();
    auto* text = o->GetComponent<engine::Text>();
    return {o, counter, [counter](int n) { counter->Run(n); }, [text] { return text->GetText(); }};
  }

  Counter MakeBitmapCounter() {
    std::string sprites = "[";
    for (int d = 0; d < 10; ++d)
      sprites += std::string(d ? "," : "") + "\"CountUpTest/" + std::to_string(d) + "\"";
    sprites += "]";
    engine::SceneObject* o = Make(R"({"name": "Stars", "components": [{"type": "RectTransform"},
        {"type": "BitmapNumberUI", "numberSprites": )" +
                                  sprites +
                                  R"(, "numberImageSample": "Digit", "digitCount": 5},
        {"type": "NumberRunBitmapText", "duration": 0.1}],
      "children": [{"name": "Digit", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]}]})");
    auto* counter = o->GetComponent<Game::NumberRunBitmapText>();
    auto* digits = o->GetComponent<Game::BitmapNumberUI>();
    return {o, counter, [counter](int n) { counter->Run(n); },
            [digits] {
              std::string out;
              for (engine::UiImage* image : digits->NumberImages()) {
                if (!image->Object().ActiveSelf()) continue;
                for (int d = 0; d < 10; ++d)
                  if (image->GetSprite() ==
                      engine::SpriteCatalog::Find("CountUpTest/" + std::to_string(d)))
                    out += static_cast<char>('0' + d);
              }
              return out;
            }};
  }

  // The value step k of a run (k frames after its time-0 step) shows.
  static int Eased(int from, int to, int k) {
    float p = Velmoth::Common::Utils::TweenFunc::sineEaseOut(std::min(1.0f, k / 60.0f / 0.1f));
    return static_cast<int>(
        std::ceil(p * static_cast<float>(to - from) + static_cast<float>(from)));
  }

  // Runs a count from the value shown to `to` and checks it frame by frame to its end.
  void ExpectCountsTo(const Counter& c, int to, const std::string& shownAtEnd) {
    const int from = c.countUp->CurrentValue();
    c.run(to);
    ASSERT_TRUE(c.countUp->IsRunning());
    std::vector<int> seen, expected;
    for (int k = 1; k <= 7; ++k) {
      RunFrame();
      seen.push_back(c.countUp->CurrentValue());
      expected.push_back(k <= 6 ? Eased(from, to, k) : to);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(c.countUp->IsRunning());
    EXPECT_EQ(c.shown(), shownAtEnd);
  }
};

TEST_F(NumberCountUpTest, ASecondRunAfterTheFirstEndedOrWasStoppedCountsAgain) {
  struct Row {
    const char* name;
    bool text;     // NumberRunText, else NumberRunBitmapText
    bool stopped;  // the first run is stopped by deactivating its object mid-way
  };
  const Row rows[] = {
      {"text counter, first run ended", true, false},
      {"text counter, first run stopped", true, true},
      {"bitmap counter, first run ended", false, false},
      {"bitmap counter, first run stopped", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Counter c = row.text ? MakeTextCounter() : MakeBitmapCounter();
    c.countUp->SetCurrentValue(100);
    c.run(900);
    if (row.stopped) {
      RunFrames(3);
      const int atStop = c.countUp->CurrentValue();
      ASSERT_GT(atStop, 100);
      ASSERT_LT(atStop, 900);
      c.object->SetActive(false);
      EXPECT_FALSE(c.countUp->IsRunning());
      RunFrames(10);
      c.object->SetActive(true);
      EXPECT_EQ(c.countUp->CurrentValue(), atStop);
    } else {
      RunFrames(10);
      EXPECT_FALSE(c.countUp->IsRunning());
      EXPECT_EQ(c.countUp->CurrentValue(), 900);
    }
    ExpectCountsTo(c, 2500, row.text ? "2,500" : "2500");
    // And once more from there: the routine left behind by the second run is gone too.
    ExpectCountsTo(c, 40, "40");
    world.Destroy(c.object);
    RunFrame();
  }
}

}  // namespace
