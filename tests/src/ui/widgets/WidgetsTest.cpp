/*
 * Builds small widget trees from JSON templates under the first UI layer and checks how they
 * answer touches, code writes and screen shapes. The fixture registers the component types and
 * adds the test pictures before a template is made, since templates refer to both by name. A test
 * then makes its tree, finds parts by path, and either calls a widget directly or sends simulated
 * presses that take effect as frames run. Handlers write into local lists and counters, so the
 * tests can tell how often something was reported as well as the final state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "src/ui/widgets/CanvasScalerLandscape.h"
#include "src/ui/widgets/CanvasScalerPortrait.h"
#include "src/ui/widgets/RadioButtonUI.h"
#include "src/ui/widgets/RadioGroupUI.h"
#include "src/ui/widgets/SliderDrag.h"
#include "src/ui/widgets/UIGraphicsRaycastClipRect.h"
#include "src/ui/widgets/UIGroup.h"
#include "src/ui/widgets/UIRadioButton.h"
#include "src/ui/widgets/UIRadioGroup.h"
#include "src/ui/widgets/UITapSound.h"
#include "src/ui/widgets/UIToggle.h"
#include "src/ui/widgets/UIToggleState.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "tests/src/ui/UIFixture.h"

using engine::Vector2;

namespace {

// A UIGroup that writes its hooks down.
class RecordingGroup : public Velmoth::UI::UIGroup {
  // Makes the class a component type, so the fixture can register it and templates can name it.
  VELMOTH_COMPONENT(RecordingGroup)
 public:
  // Holds the hooks in the order they ran, so a missing, repeated or misplaced call shows up in a
  // comparison.
  std::vector<std::string> calls;

 protected:
  void OnVisible() override { calls.push_back("Visible"); }
  void OnSwitch(bool active) override { calls.push_back(active ? "On" : "Off"); }
};

class WidgetsTest : public ui_test::UIFixture {
 protected:
  WidgetsTest() {
    Velmoth::Common::UI::RegisterWidgetComponents();
    engine::ComponentRegistry::Instance().Register<RecordingGroup>();
    // The on and off pictures differ in size, so a widget that swaps the picture but keeps the old
    // size is caught by the size checks.
    engine::SpriteCatalog::Add("WidgetTest/on", Sprite(40, 20));
    engine::SpriteCatalog::Add("WidgetTest/off", Sprite(30, 10));
    engine::SpriteCatalog::Add("WidgetTest/textOn", Sprite(80, 24));
    engine::SpriteCatalog::Add("WidgetTest/textOff", Sprite(60, 24));
  }
  // The tap sound handler is shared by the whole program and a test may set one that captures its
  // locals, so it must not outlast the test.
  ~WidgetsTest() override { Game::UITapSound::Set(nullptr); }

  static std::shared_ptr<engine::Sprite> Sprite(int w, int h) {
    return engine::Sprite::FromImage(engine::Image::Create(w, h, engine::Color::White()));
  }
  // Builds a template tree under UI layer 0 (a 1080 x 1920 overlay canvas, 1 unit = 1 px).
  engine::SceneObject* Make(const std::string& json) {
    // A template that fails to parse or instantiate records the error text and gives null, so
    // callers assert on the result before using it.
    auto t = engine::Template::Parse(json, "WidgetsTest");
    EXPECT_TRUE(t.Ok()) << t.ErrorMessage();
    if (!t) return nullptr;
    auto made = engine::Instantiator::Instantiate(*t.Value(), &layers[0]->GetTransform(), &world);
    EXPECT_TRUE(made.Ok()) << made.ErrorMessage();
    return made ? made.Value() : nullptr;
  }
  // An object under UI layer 0 by its path, active or not.
  engine::SceneObject* At(const std::string& path) {
    // The path starts below the layer, as in "Sound/On"; an unknown path records a failure and
    // gives null.
    engine::Transform* t = layers[0]->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->Object() : nullptr;
  }
  void Tap(Vector2 p) {
    // Press and release get a frame each, so the press has been handled before the finger lifts.
    sim.Down(p);
    RunFrame();
    sim.Up(p);
    RunFrame();
  }

  engine::InputSimulator sim{world};
};

TEST_F(WidgetsTest, GroupSwitchHidesWithoutDeactivatingAndAddsAGroupOnlyToActiveObjects) {
  struct Row {
    const char* name;
    bool objectActive;
    bool groupInTemplate;
    bool switchTo;
    bool expectGroup;
    float alpha;
    bool objectActiveAfter;
  };
  // An alpha of -1 is a filler for rows that expect no group; it is not compared, because the
  // alpha check runs only when a group exists.
  const Row rows[] = {
      {"off on an active object adds a group", true, false, false, true, 0, true},
      {"off on an inactive object adds none", false, false, false, false, -1, false},
      {"off on an inactive object still dims a known group", false, true, false, true, 0, false},
      {"on activates the object and shows the group", false, true, true, true, 1, true},
      {"on without a group activates only", false, false, true, false, -1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string group =
        row.groupInTemplate
            ? R"({"type": "CanvasGroup"}, {"type": "RecordingGroup", "canvasGroup": ""})"
            : R"({"type": "RecordingGroup"})";
    engine::SceneObject* o =
        Make(R"({"name": "Group", "components": [{"type": "RectTransform"}, )" + group + "]}");
    ASSERT_NE(o, nullptr);
    auto* g = o->GetComponent<RecordingGroup>();
    // The starting state is set before Switch, and the single entry expected in calls shows that
    // this step triggers no hook of its own.
    o->SetActive(row.objectActive);
    g->Switch(row.switchTo);
    // Looked up after the switch, so a group that Switch itself added is found here, and
    // g->Group() must point to that same one.
    auto* cg = o->GetComponent<engine::CanvasGroup>();
    EXPECT_EQ(cg != nullptr, row.expectGroup);
    EXPECT_EQ(g->Group(), cg);
    if (cg) {
      EXPECT_EQ(cg->Alpha, row.alpha);
      EXPECT_EQ(cg->Interactable, row.switchTo);
      EXPECT_EQ(cg->BlocksRaycasts, row.switchTo);
    }
    // Switching off leaves the object's active state as it was, while switching on also activates
    // an inactive object.
    EXPECT_EQ(o->ActiveSelf(), row.objectActiveAfter);
    EXPECT_EQ(g->Enabled(), row.switchTo);
    EXPECT_EQ(g->calls, std::vector<std::string>{row.switchTo ? "On" : "Off"});
    // Removed at once, so the next row starts without this row's object under the layer.
    world.DestroyImmediate(o);
  }
}

TEST_F(WidgetsTest, GroupSwitchedOffTakesNoTouchesAndSceneStatusCallsOnVisible) {
  engine::SceneObject* o = Make(R"({"name": "G", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 400]}, {"type": "UiImage"}, {"type": "Button"},
      {"type": "RecordingGroup"}]})");
  ASSERT_NE(o, nullptr);
  auto* g = o->GetComponent<RecordingGroup>();
  auto* events = eventSystem->GetComponent<engine::EventSystem>();
  // (540, 960) is the centre of the 1080 x 1920 layer, where the 400 x 400 button sits.
  EXPECT_NE(events->Raycast({540, 960}), nullptr);
  g->Switch(false);
  // The object is still active, so the missed raycast below comes from the group's flags and not
  // from deactivation.
  EXPECT_TRUE(o->ActiveSelf());
  EXPECT_EQ(events->Raycast({540, 960}), nullptr);
  g->Switch(true);
  EXPECT_NE(events->Raycast({540, 960}), nullptr);

  g->UpdateSceneStatus(false);
  EXPECT_FALSE(g->IsVisible());
  g->UpdateSceneStatus(true);
  EXPECT_TRUE(g->IsVisible());
  // Only the change to visible calls the hook; UpdateSceneStatus(false) adds no entry.
  EXPECT_EQ(g->calls, (std::vector<std::string>{"Off", "On", "Visible"}));
}

// A sound switch as the pause screen has it: the wrapped toggle's button, the on and off
// pictures as children.
const char* kSwitch = R"({"name": "Sound", "components": [
    {"type": "RectTransform", "sizeDelta": [200, 100]}, {"type": "UiImage"},
    {"type": "Toggle", "isOn": true},
    {"type": "UIToggleState", "toggle": "", "stateOn": "On", "stateOff": "Off"}],
  "children": [{"name": "On", "components": [{"type": "RectTransform"}]},
               {"name": "Off", "components": [{"type": "RectTransform"}]}]})";

TEST_F(WidgetsTest, ToggleStateFollowsItsToggleAndTellsItsHandlers) {
  engine::SceneObject* o = Make(kSwitch);
  ASSERT_NE(o, nullptr);
  auto* sw = o->GetComponent<Velmoth::UI::UIToggleState>();
  engine::SceneObject* on = At("Sound/On");
  engine::SceneObject* off = At("Sound/Off");
  ASSERT_TRUE(on && off);
  // Copied from the toggle at creation.
  EXPECT_TRUE(sw->IsOn());
  EXPECT_TRUE(on->ActiveSelf());
  EXPECT_FALSE(off->ActiveSelf());

  std::vector<bool> heard;
  sw->SetInitValue(false);  // the screen's saved value, before its handler is added
  EXPECT_FALSE(on->ActiveSelf());
  EXPECT_TRUE(off->ActiveSelf());
  sw->AddOnChange([&](bool v) { heard.push_back(v); });

  RunFrame();
  // The switch was set to off above, so this tap turns it on, and the handler hears of it once.
  Tap({540, 960});
  EXPECT_TRUE(sw->IsOn());
  EXPECT_TRUE(on->ActiveSelf());
  EXPECT_EQ(heard, std::vector<bool>{true});

  // A code write runs the change step itself and once more through the toggle's own
  // change event when the value differs.
  struct Step {
    const char* name;
    bool write;
    std::vector<bool> heard;
  };
  // The rows depend on their order: the switch is on before the first, so writing false is a
  // change and is heard twice; the second row writes false again and is heard once, from the
  // direct step alone.
  const Step steps[] = {
      {"write a change", false, {false, false}},
      {"write the same value", false, {false}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    heard.clear();
    // Afterwards the wrapped toggle must agree with the switch, not just the pictures.
    sw->SetIsOn(s.write);
    EXPECT_EQ(heard, s.heard);
    EXPECT_FALSE(o->GetComponent<engine::Toggle>()->IsOn());
    EXPECT_TRUE(off->ActiveSelf());
  }

  heard.clear();
  sw->setValue(true);  // through the wrapped toggle only: its change event tells us once
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_TRUE(on->ActiveSelf());

  heard.clear();
  int other = 0;
  engine::ListenerId keep = sw->AddOnChange([&](bool) { ++other; });
  // One handler is removed by its id and the remaining one by the call that clears them all, so
  // both ways of removing are covered by the tap that follows.
  sw->RemoveOnChange(keep);
  sw->RemoveAllListeners();
  Tap({540, 960});
  // The tap still flips the value and the pictures: clearing the handlers must not cut the link
  // between the switch and its wrapped toggle.
  EXPECT_FALSE(sw->IsOn());
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(other, 0);
  EXPECT_TRUE(off->ActiveSelf());
}

TEST_F(WidgetsTest, ToggleIconShowsItsPicturesAndAMissingToggleIsReported) {
  engine::SceneObject* o = Make(R"({"name": "Music", "components": [
      {"type": "RectTransform"}, {"type": "UiImage"}, {"type": "Toggle"},
      {"type": "UIToggle", "toggle": "", "optImage": "", "icon": "Icon",
       "spriteOn": "WidgetTest/on", "spriteOff": "WidgetTest/off"}],
    "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]}]})");
  ASSERT_NE(o, nullptr);
  auto* t = o->GetComponent<Velmoth::UI::UIToggle>();
  auto* icon = At("Music/Icon")->GetComponent<engine::UiImage>();
  // The template gives the toggle no value, so it begins off, and the icon already has the off
  // picture before any write.
  EXPECT_EQ(icon->GetSprite(), engine::SpriteCatalog::Find("WidgetTest/off"));
  t->SetIsOn(true);
  EXPECT_EQ(icon->GetSprite(), engine::SpriteCatalog::Find("WidgetTest/on"));
  // Colour and background picture go to the image on the toggle's own object; the icon is a
  // separate child image.
  t->SetColor(engine::Color{1, 0, 0, 1});
  t->SetSpriteBackground(engine::SpriteCatalog::Find("WidgetTest/textOn"));
  auto* background = o->GetComponent<engine::UiImage>();
  EXPECT_EQ(background->GetColor().g, 0);
  EXPECT_EQ(background->GetSprite(), engine::SpriteCatalog::Find("WidgetTest/textOn"));

  // The capture has to exist before the broken template is made, because the message is logged
  // during creation.
  engine::LogCapture log;
  engine::SceneObject* broken = Make(R"({"name": "Broken", "components": [
      {"type": "RectTransform"}, {"type": "UIToggleState"}]})");
  ASSERT_NE(broken, nullptr);
  // The message must name both the object and the missing field, so that a faulty template can be
  // found from the log.
  EXPECT_TRUE(log.Contains("Broken"));
  EXPECT_TRUE(log.Contains("toggle"));
  auto* state = broken->GetComponent<Velmoth::UI::UIToggleState>();
  int calls = 0;
  state->AddOnChange([&](bool) { ++calls; });
  state->SetIsOn(true);  // still works as a plain value holder
  EXPECT_TRUE(state->IsOn());
  // One call, not the two a changing write gives elsewhere, since there is no wrapped toggle to
  // send the change back.
  EXPECT_EQ(calls, 1);
}

// Three page buttons with pictures; button i has Index i.
std::string PageSelector() {
  std::string buttons;
  // Buttons stand 300 units apart around the layer's centre, so their middles are at x 240, 540
  // and 840 on screen; the taps in the tests rely on these positions.
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i);
    // The icon and text pictures are not raycast targets, so a touch on them falls to the button's
    // own image behind. Icon and text paths include the page name because they are given from the
    // group's level.
    buttons += std::string(i ? "," : "") + R"({"name": "Page)" + n + R"(", "components": [
      {"type": "RectTransform", "anchoredPosition": [)" +
               std::to_string(-300 + 300 * i) +
               R"(, 0], "sizeDelta": [200, 100]},
      {"type": "UiImage"}, {"type": "Button", "onClick": "Touched"},
      {"type": "RadioButtonUI", "index": )" +
               n + R"(, "icon": "Page)" + n + R"(/Icon",
       "text": "Page)" +
               n + R"(/Text", "iconFrameOn": "WidgetTest/on",
       "iconFrameOff": "WidgetTest/off", "textOn": "WidgetTest/textOn",
       "textOff": "WidgetTest/textOff"}],
      "children": [
        {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "UiImage", "raycastTarget": false}]},
        {"name": "Text", "components": [{"type": "RectTransform"}, {"type": "UiImage", "raycastTarget": false}]}]})";
  }
  return R"({"name": "Pages", "components": [{"type": "RectTransform"},
      {"type": "RadioGroupUI", "radioBtns": ["Page0", "Page1", "Page2"]}], "children": [)" +
         buttons + "]}";
}

TEST_F(WidgetsTest, PageSelectorPaintsTheCurrentPageAndReportsOnlyChanges) {
  int taps = 0;
  // Counts taps apart from page changes, which lets the test show that a tap on the current page
  // still sounds but reports nothing.
  Game::UITapSound::Set([&] { ++taps; });
  engine::SceneObject* o = Make(PageSelector());
  ASSERT_NE(o, nullptr);
  auto* group = o->GetComponent<Game::RadioGroupUI>();
  std::vector<int> changes;
  // Set after the tree is made, so the list begins empty and holds just what happens from here on.
  group->OnChanged = [&](int page) { changes.push_back(page); };
  auto icon = [&](int i) {
    return At("Pages/Page" + std::to_string(i) + "/Icon")->GetComponent<engine::UiImage>();
  };
  auto text = [&](int i) {
    return At("Pages/Page" + std::to_string(i) + "/Text")->GetComponent<engine::UiImage>();
  };
  // Painted at creation, page 0 on; pictures at their natural size.
  auto paintedOn = [&](int page) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      bool on = i == page;
      EXPECT_EQ(icon(i)->GetSprite(),
                engine::SpriteCatalog::Find(on ? "WidgetTest/on" : "WidgetTest/off"));
      // The size must follow the picture on every repaint: page 0 is 40 x 20 while on and shrinks
      // to 30 x 10 once another page is chosen.
      EXPECT_EQ(icon(i)->Rect()->Size(), on ? Vector2(40, 20) : Vector2(30, 10));
      EXPECT_EQ(text(i)->Rect()->Size(), on ? Vector2(80, 24) : Vector2(60, 24));
    }
  };
  paintedOn(0);
  RunFrame();

  Tap({840, 960});  // page 2
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(group->CurrentIndex(), 2);
  paintedOn(2);

  // The current page again: no report and no repaint (a mark set by hand survives).
  icon(0)->SetSprite(nullptr);
  Tap({840, 960});
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(icon(0)->GetSprite(), nullptr);

  // Setup from code repaints without reporting. It also gives page 0 its off picture again,
  // replacing the null set by hand above.
  group->Setup(1);
  EXPECT_EQ(changes, std::vector<int>{2});
  paintedOn(1);
}

TEST_F(WidgetsTest, RadioGroupSwitchesTheTouchedButtonOnAndDrawsItOnTop) {
  std::string buttons;
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i);
    // Both state objects start inactive, so the group's first painting can be told apart from the
    // template's own state.
    buttons += std::string(i ? "," : "") + R"({"name": "B)" + n + R"(", "components": [
      {"type": "RectTransform", "anchoredPosition": [)" +
               std::to_string(-300 + 300 * i) +
               R"(, 0], "sizeDelta": [200, 100]}, {"type": "UiImage"},
      {"type": "Button", "onClick": "Touched"},
      {"type": "UIRadioButton", "stateOn": "B)" +
               n + R"(/On", "stateOff": "B)" + n + R"(/Off"}],
      "children": [{"name": "On", "active": false}, {"name": "Off", "active": false}]})";
  }
  engine::SceneObject* o = Make(R"({"name": "Tabs", "components": [{"type": "RectTransform"},
      {"type": "UIRadioGroup", "btnRadios": ["B0", "B1", "B2"]}], "children": [)" +
                                buttons + "]}");
  ASSERT_NE(o, nullptr);
  auto state = [&](int i, const char* part) {
    return At("Tabs/B" + std::to_string(i) + "/" + part)->ActiveSelf();
  };
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(state(i, "On") || state(i, "Off"));  // unpainted

  int touched = 0;
  auto* b0 = At("Tabs/B0")->GetComponent<Game::UIRadioButton>();
  // The button's own handler runs besides the group's switching; neither replaces the other.
  b0->OnTouched = [&] { ++touched; };
  RunFrame();
  // x 240 is the first button, 300 left of the centre at 540.
  Tap({240, 960});
  EXPECT_EQ(touched, 1);
  EXPECT_TRUE(state(0, "On"));
  EXPECT_FALSE(state(0, "Off"));
  // The first touch paints the whole group: the buttons that were not touched change from showing
  // neither state to showing off.
  for (int i = 1; i < 3; ++i) EXPECT_TRUE(!state(i, "On") && state(i, "Off"));
  // Later siblings are drawn over earlier ones, so index 2 of three is the top. B0 moves there
  // from index 0, which shifts B1 and B2 down by one.
  EXPECT_EQ(b0->GetTransform().SiblingIndex(), 2);

  Tap({540, 960});
  EXPECT_TRUE(state(1, "On"));
  EXPECT_TRUE(state(0, "Off"));
  // The lookup goes by name, so it still finds B1 after the first touch has changed the order of
  // the siblings.
  EXPECT_EQ(At("Tabs/B1")->GetTransform().SiblingIndex(), 2);
}

TEST_F(WidgetsTest, ScalersMatchHeightOrWidthByAspect) {
  struct Row {
    const char* name;
    int width, height;
    float portrait;   // against the 1080 x 1920 reference
    float landscape;  // against a 16 : 9 design ratio
  };
  // An exact match falls on different sides: portrait gives 1 at 1080 / 1920 = 0.5625 and drops to
  // 0 just below it (1079 / 1920 is about 0.562), while landscape gives 0 at 16 / 9 and 1 just
  // above it (1921 / 1080 is about 1.779).
  const Row rows[] = {
      {"exactly the reference aspect", 1080, 1920, 1, 0},
      {"same aspect at another size", 540, 960, 1, 0},
      {"a pixel narrower", 1079, 1920, 0, 0},
      {"wider phone", 1080, 1800, 1, 0},
      {"exactly the landscape design", 1920, 1080, 1, 0},
      {"a pixel wider than the design", 1921, 1080, 1, 1},
      {"tall phone", 1080, 2400, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Game::CanvasScalerPortrait::MatchFor(row.width, row.height, 1080, 1920),
              row.portrait);
    EXPECT_EQ(Game::CanvasScalerLandscape::MatchFor(row.width, row.height, {16, 9}), row.landscape);
  }

  // The size is set before the template is made, because the match is read right after creation
  // with no frame run. 1200 / 1920 = 0.625 is wider than the reference, so the template's 0.5 is
  // replaced by 1.
  world.SetScreenSize(1200, 1920);
  engine::SceneObject* p = Make(R"({"name": "P", "components": [{"type": "RectTransform"},
      {"type": "CanvasScaler", "matchWidthOrHeight": 0.5}, {"type": "CanvasScalerPortrait"}]})");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetComponent<engine::CanvasScaler>()->MatchWidthOrHeight, 1);

  // 2000 / 1000 = 2 is wider than 16 / 9, so the landscape scaler also chooses 1.
  world.SetScreenSize(2000, 1000);
  engine::SceneObject* l = Make(R"({"name": "L", "components": [{"type": "RectTransform"},
      {"type": "CanvasScaler"}, {"type": "CanvasScalerLandscape", "designRatio": [16, 9]}],
    "children": [{"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0.2, 0.3],
      "anchorMax": [0.4, 0.5]}]}, {"name": "NoRect"}]})");
  // The child without a RectTransform must not stop the creation.
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetComponent<engine::CanvasScaler>()->MatchWidthOrHeight, 1);
  auto* panel = At("L/Panel")->GetComponent<engine::RectTransform>();
  // The landscape scaler also stretches its child panel over the full parent, overwriting the
  // anchors given in the template.
  EXPECT_EQ(panel->AnchorMin, Vector2(0, 0));
  EXPECT_EQ(panel->AnchorMax, Vector2(1, 1));
}

TEST_F(WidgetsTest, SliderDragReportsTheValueWhenReleasedOverTheSlider) {
  engine::SceneObject* o = Make(R"({"name": "Volume", "components": [
      {"type": "RectTransform", "sizeDelta": [800, 100]}, {"type": "UiImage"},
      {"type": "Slider"}, {"type": "SliderDrag"}]})");
  ASSERT_NE(o, nullptr);
  auto* drag = o->GetComponent<Game::SliderDrag>();
  std::vector<float> ends;
  // Subscribed before the first press, so a value reported too early, while the finger is still
  // moving, would be recorded too.
  drag->EndDrag.Subscribe([&](float v) { ends.push_back(v); });
  RunFrame();
  // The slider spans x 140..940; a release at 740 is three quarters along.
  sim.Down({340, 960});
  RunFrame();
  sim.Move({540, 960});
  RunFrame();
  sim.Move({740, 960});
  RunFrame();
  EXPECT_TRUE(ends.empty());
  sim.Up({740, 960});
  RunFrame();
  ASSERT_EQ(ends.size(), 1u);
  // (740 - 140) / 800 = 0.75; the tolerance allows for float rounding on the way from pixels to a
  // value.
  EXPECT_NEAR(ends[0], 0.75f, 1e-4f);
  EXPECT_NEAR(drag->SliderValue(), 0.75f, 1e-4f);

  // Lifted away from the slider: the value moved, but no end is reported.
  sim.Down({540, 960});
  RunFrame();
  // The slider is 100 high around y 960, so y 1300 is well outside it although x is still within
  // its span.
  sim.Move({540, 1300});
  RunFrame();
  sim.Up({540, 1300});
  RunFrame();
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(WidgetsTest, ClipRectBlockerLetsTouchesThroughItsHoleOnly) {
  // The order of the children matters: Behind comes first, so the blocker lies over it and takes
  // the touch wherever it does not let it through. The hole carries a rectangle but no graphic, so
  // it cannot be hit itself.
  engine::SceneObject* o = Make(R"({"name": "Tutorial", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
    "children": [
      {"name": "Behind", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "UiImage"}]},
      {"name": "Hole", "components": [{"type": "RectTransform", "anchoredPosition": [0, 0],
        "sizeDelta": [200, 100]}]},
      {"name": "Blocker", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "UIGraphicsRaycastClipRect",
        "clipRect": "Hole"}]},
      {"name": "Wall", "components": [{"type": "RectTransform", "anchoredPosition": [0, -600],
        "sizeDelta": [400, 400]}, {"type": "UIGraphicsRaycastEmpty"}]}]})");
  ASSERT_NE(o, nullptr);
  auto* events = eventSystem->GetComponent<engine::EventSystem>();
  auto* behind = At("Tutorial/Behind")->GetComponent<engine::Graphic>();
  auto* blocker = At("Tutorial/Blocker")->GetComponent<engine::Graphic>();
  auto* wall = At("Tutorial/Wall")->GetComponent<engine::Graphic>();
  // The hole covers x 440..640, y 910..1010 on screen.
  struct Row {
    const char* name;
    Vector2 point;
    engine::Graphic* expected;
  };
  // The hole contains its minimum edges but not its maximum ones: x 440 passes through and x 640
  // is blocked. The wall is centred 600 below the middle, at screen y 960 - 600 = 360, clear of
  // the hole.
  const Row rows[] = {
      {"centre of the hole", {540, 960}, behind},
      {"hole's minimum x edge", {440, 960}, behind},
      {"hole's minimum y edge", {540, 910}, behind},
      {"just inside the maximum x edge", {639.5f, 960}, behind},
      {"hole's maximum x edge", {640, 960}, blocker},
      {"hole's maximum y edge", {540, 1010}, blocker},
      {"outside the hole", {100, 100}, blocker},
      {"empty blocker draws nothing but blocks", {540, 360}, wall},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(events->Raycast(row.point), row.expected);
  }
  // Without a clip rectangle there is no hole, so the blocker takes the touch at the centre as
  // well. The cast holds because the template gives this object that component type as its
  // graphic.
  static_cast<Game::UIGraphicsRaycastClipRect*>(blocker)->m_clipRect = nullptr;
  EXPECT_EQ(events->Raycast({540, 960}), blocker);

  // Neither blocker adds anything to the canvas's draw list.
  engine::UiDrawList list;
  layers[0]->GetComponent<engine::Canvas>()->BuildDrawList(list, 1080, 1920);
  engine::UiDrawList without;
  // The same canvas is built again with both blockers inactive; equal vertex counts show that they
  // added none while active.
  At("Tutorial/Blocker")->SetActive(false);
  At("Tutorial/Wall")->SetActive(false);
  layers[0]->GetComponent<engine::Canvas>()->BuildDrawList(without, 1080, 1920);
  EXPECT_EQ(list.Vertices.size(), without.Vertices.size());
}

}  // namespace
