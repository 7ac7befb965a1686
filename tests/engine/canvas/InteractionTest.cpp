/*
 * Feeds simulated touches to canvas controls and checks which graphic is hit, which handlers run
 * and where values settle. The fixture supplies an event system, a touch simulator and, on the
 * canvas root, a screen that offers handlers by name. The event system acts on touches when a
 * frame runs, so a test must run a frame between a touch and its check. Positions assume a 1080 x
 * 1920 screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/HandlerRegistry.h"
#include "engine/canvas/PagedScrollView.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/Slider.h"
#include "engine/canvas/Toggle.h"
#include "engine/canvas/ToggleGroup.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

// A screen that offers handlers by name, as a game screen does.
class StubScreen : public Component, public IHandlerTarget {
  VELMOTH_COMPONENT(StubScreen)
 public:
  int plays = 0;
  std::vector<bool> toggled;
  void OnPlayClicked() { ++plays; }
  void OnSound(bool on) { toggled.push_back(on); }
  // Ties each name a control may carry to a member function: one without arguments for buttons,
  // one taking a bool for toggles.
  void Handlers(HandlerRegistry& r) override {
    r.Add("OnPlayClicked", this, &StubScreen::OnPlayClicked);
    r.Add("OnSound", this, &StubScreen::OnSound);
  }
};

class InteractionTest : public canvas_test::CanvasFixture {
 protected:
  InteractionTest() {
    events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    screen = root->AddComponent<StubScreen>();
  }
  // Puts an image beside the control because hit testing returns graphics; without one a touch
  // would have nothing to land on.
  template <class T>
  T* MakeControl(const std::string& name, SceneObject* parent, Vector2 pos, Vector2 size) {
    auto* rt = MakeBox(name, parent, pos, size);
    rt->Object().AddComponent<UiImage>();
    return rt->Object().AddComponent<T>();
  }
  // Press and release get a frame each, so they are handled as two separate steps.
  void Tap(Vector2 p) {
    sim.Down(p);
    RunFrame();
    sim.Up(p);
    RunFrame();
  }
  // Reaches `to` while still held, then releases there: from 340 to 740 in 4 steps the finger
  // passes 440, 540, 640 and 740. The cast avoids an integer division, which would give 0 until
  // the last step.
  void Drag(Vector2 from, Vector2 to, int steps = 4) {
    sim.Down(from);
    RunFrame();
    for (int i = 1; i <= steps; ++i) {
      sim.Move(from + (to - from) * (static_cast<float>(i) / steps));
      RunFrame();
    }
    sim.Up(to);
    RunFrame();
  }
  static constexpr Vector2 kCentre{540, 960};

  EventSystem* events = nullptr;
  StubScreen* screen = nullptr;
  InputSimulator sim{world};
};

// What the front-most touch target is at the centre of the screen, for a back panel and a
// front button nested in a group, a mask and a holder, with one thing changed per row.
TEST_F(InteractionTest, HitTestingHonoursGroupsMasksAndActivity) {
  struct Row {
    const char* name;
    std::function<void(SceneObject& group, SceneObject& mask, UiImage& front)> change;
    bool frontHit;
  };
  const Row rows[] = {
      {"plain", [](SceneObject&, SceneObject&, UiImage&) {}, true},
      {"group blocks nothing",
       [](SceneObject& g, SceneObject&, UiImage&) {
         g.GetComponent<CanvasGroup>()->BlocksRaycasts = false;
       },
       false},
      {"group invisible",
       [](SceneObject& g, SceneObject&, UiImage&) { g.GetComponent<CanvasGroup>()->Alpha = 0; },
       false},
      {"group not interactable still blocks",
       [](SceneObject& g, SceneObject&, UiImage&) {
         g.GetComponent<CanvasGroup>()->Interactable = false;
       },
       true},
      {"transparent colour still blocks",
       [](SceneObject&, SceneObject&, UiImage& f) { f.SetColor(Color::Clear()); }, true},
      {"not a raycast target",
       [](SceneObject&, SceneObject&, UiImage& f) { f.RaycastTarget = false; }, false},
      {"front inactive",
       [](SceneObject&, SceneObject&, UiImage& f) { f.Object().SetActive(false); }, false},
      {"graphic disabled", [](SceneObject&, SceneObject&, UiImage& f) { f.SetEnabled(false); },
       false},
      {"outside its mask",
       [](SceneObject&, SceneObject& m, UiImage&) {
         // The mask is 200 wide, so shifted by 300 it covers x 740 to 940, while the front graphic
         // stays at 490 to 590.
         m.GetComponent<RectTransform>()->AnchoredPosition = {300, 0};
       },
       false},
      {"mask switched off",
       [](SceneObject&, SceneObject& m, UiImage&) {
         m.GetComponent<RectTransform>()->AnchoredPosition = {300, 0};
         m.GetComponent<RectMask2D>()->SetEnabled(false);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* back = MakeBox("Back", nullptr, {0, 0}, {800, 800})->Object().AddComponent<UiImage>();
    auto* group = MakeBox("Group", nullptr, {0, 0}, {600, 600});
    group->Object().AddComponent<CanvasGroup>();
    auto* mask = MakeBox("Mask", &group->Object(), {0, 0}, {200, 200});
    mask->Object().AddComponent<RectMask2D>();
    // The front graphic is centred on the screen whichever way its mask moves.
    auto* holder = MakeRect("Holder", &mask->Object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                            {0, 0}, {10, 10});
    auto* front =
        MakeBox("Front", &holder->Object(), {0, 0}, {100, 100})->Object().AddComponent<UiImage>();
    row.change(group->Object(), mask->Object(), *front);
    // Must follow the change, whose shift it cancels: a mask at +300 puts the holder at -300,
    // keeping the front graphic under the tested point.
    if (mask->AnchoredPosition.x != 0) holder->AnchoredPosition = -mask->AnchoredPosition;

    Graphic* hit = events->Raycast(kCentre);
    EXPECT_EQ(hit, row.frontHit ? static_cast<Graphic*>(front) : static_cast<Graphic*>(back));
    // The list runs from front to back, and the back panel is hit in every row, whatever happens
    // to the group.
    EXPECT_EQ(events->RaycastAll(kCentre).back(), back);
    // Removed at once, so the next row's raycast does not meet this row's graphics.
    world.DestroyImmediate(&back->Object());
    world.DestroyImmediate(&group->Object());
  }
}

TEST_F(InteractionTest, ButtonRunsItsNamedHandlerOnClickOnly) {
  auto* play = MakeControl<Button>("Play", nullptr, {0, 0}, {300, 120});
  // Set before the first frame, since the name is bound when the button starts.
  play->OnClickHandler = "OnPlayClicked";
  int listeners = 0;
  play->OnClick.Subscribe([&] { ++listeners; });

  Tap(kCentre);
  EXPECT_EQ(screen->plays, 1);
  EXPECT_EQ(listeners, 1);
  // Down on the button, up outside it: no click.
  sim.Down(kCentre);
  RunFrame();
  EXPECT_TRUE(play->IsPressed());
  // The button covers x 390 to 690 and y 900 to 1020, so this point is well clear of it.
  sim.Up({100, 100});
  RunFrame();
  EXPECT_FALSE(play->IsPressed());
  EXPECT_EQ(screen->plays, 1);
  // Not interactable through its group: the tap is swallowed.
  root->AddComponent<CanvasGroup>()->Interactable = false;
  Tap(kCentre);
  EXPECT_EQ(screen->plays, 1);
}

TEST_F(InteractionTest, UnknownHandlerNameIsAClearError) {
  auto* play = MakeControl<Button>("Play", nullptr, {0, 0}, {300, 120});
  play->OnClickHandler = "OnPlayClikced";
  LogCapture log;
  RunFrame();  // Start binds
  // Stops the test on a wrong count, because the lines below read the first entry.
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Canvas/Play"), std::string::npos) << log.Errors()[0];
  EXPECT_NE(log.Errors()[0].find("OnPlayClikced"), std::string::npos);
  // Binding again by hand returns the failure as a status, whose message names the screen that was
  // searched.
  Status s = play->BindHandlers();
  EXPECT_FALSE(s.Ok());
  EXPECT_NE(s.ErrorMessage().find("StubScreen"), std::string::npos) << s.ErrorMessage();
  Tap(kCentre);  // the tap still works, with nothing bound
  EXPECT_EQ(screen->plays, 0);
}

TEST_F(InteractionTest, SwitchedOffDispatcherDeliversNothing) {
  auto* play = MakeControl<Button>("Play", nullptr, {0, 0}, {300, 120});
  int clicks = 0;
  play->OnClick.Subscribe([&] { ++clicks; });

  // The two ways of switching off are tried apart: first only the component is disabled, then it
  // is enabled again and its object made inactive.
  events->SetEnabled(false);
  Tap(kCentre);
  events->SetEnabled(true);
  events->Object().SetActive(false);
  Tap(kCentre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(EventSystem::Current(world), nullptr);

  // Switched off in the middle of a press: the press ends, and the release that follows
  // after switching on again is not a click.
  events->Object().SetActive(true);
  sim.Down(kCentre);
  RunFrame();
  ASSERT_TRUE(play->IsPressed());
  events->Object().SetActive(false);
  // No frame runs in between, so the press has to end within SetActive itself.
  EXPECT_FALSE(play->IsPressed());
  events->Object().SetActive(true);
  // The press is already gone, so this release completes nothing; the full tap after it shows that
  // delivery works again.
  sim.Up(kCentre);
  RunFrame();
  EXPECT_EQ(clicks, 0);
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(InteractionTest, TogglesInAGroupKeepOneOn) {
  auto* group = root->AddComponent<ToggleGroup>();
  // The centres land at x = 540 - 200 = 340 and 540 + 200 = 740, the points tapped below.
  auto* a = MakeControl<Toggle>("A", nullptr, {-200, 0}, {100, 100});
  auto* b = MakeControl<Toggle>("B", nullptr, {200, 0}, {100, 100});
  auto* check = world.CreateObject("Check", &b->Object());
  b->Checkmark = check;
  a->Group = b->Group = group;
  a->OnEnable();  // joined after the groups were set
  b->OnEnable();
  a->SetIsOn(true);
  b->OnValueChangedHandler = "OnSound";
  ASSERT_TRUE(b->BindHandlers().Ok());

  Tap({740, 960});
  EXPECT_TRUE(b->IsOn());
  EXPECT_FALSE(a->IsOn());
  EXPECT_TRUE(check->ActiveSelf());
  EXPECT_EQ(group->ActiveToggle(), b);
  // Tapping the toggle that is on leaves it on.
  Tap({740, 960});
  EXPECT_TRUE(b->IsOn());
  Tap({340, 960});
  EXPECT_FALSE(b->IsOn());
  EXPECT_FALSE(check->ActiveSelf());
  // Three taps give two reports: the first switches b on, the second changes nothing and stays
  // silent, and the third switches b off through the group.
  EXPECT_EQ(screen->toggled, (std::vector<bool>{true, false}));
}

TEST_F(InteractionTest, SliderFollowsTheFingerAndReportsTheEndOfADrag) {
  // 800 wide from x = 140 to 940, a fill inside a full-size fill area.
  auto* slider = MakeControl<Slider>("Slider", nullptr, {0, 0}, {800, 40});
  auto* fill = MakeRect("Fill", &slider->Object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  slider->FillRect = MakeRect("Bar", &fill->Object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  slider->MaxValue = 10;
  std::vector<float> ends, changes;
  slider->EndDrag.Subscribe([&](float v) { ends.push_back(v); });
  slider->OnValueChanged.Subscribe([&](float v) { changes.push_back(v); });

  // The value is (x - 140) / 800 * 10, so the press at 340 already reports 2.5 before any
  // movement, and 740 gives 7.5.
  Drag({340, 960}, {740, 960});
  EXPECT_FLOAT_EQ(slider->Value(), 7.5f);
  EXPECT_EQ(changes.front(), 2.5f);
  EXPECT_EQ(ends, (std::vector<float>{7.5f}));
  EXPECT_FLOAT_EQ(slider->FillRect->AnchorMax.x, 0.75f);

  // Whole numbers; a release off the slider ends nothing; past the end clamps.
  slider->WholeNumbers = true;
  // x = 1000 is past the right end at 940, hence 10; y = 1200 is above the slider's 940 to 980
  // band, so no end is reported.
  Drag({340, 960}, {1000, 1200});
  EXPECT_FLOAT_EQ(slider->Value(), 10);
  EXPECT_EQ(ends.size(), 1u);
  // (400 - 140) / 800 * 10 = 3.25. A tap released on the slider also reports an end.
  Tap({400, 960});
  EXPECT_FLOAT_EQ(slider->Value(), 3);  // 3.25 rounded
  EXPECT_EQ(ends.back(), 3);
}

TEST_F(InteractionTest, PagedScrollSnapsToTheRightPage) {
  auto* view = MakeRect("View", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  view->Object().AddComponent<UiImage>();
  view->Object().AddComponent<RectMask2D>();
  auto* content = MakeRect("Content", &view->Object(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
  // The boxes are 1 x 1, yet the content must rest at multiples of 1080: the page step follows the
  // view's width.
  for (int i = 0; i < 3; ++i) MakeBox("Page", &content->Object(), {0, 0}, {1, 1});
  auto* pages = view->Object().AddComponent<PagedScrollView>();
  pages->Content = content;
  std::vector<int> changed;
  pages->OnPageChanged.Subscribe([&](int p) { changed.push_back(p); });

  struct Row {
    const char* name;
    float dragX;  // screen pixels, negative to the left
    int page;
  };
  // The order matters, as each row starts on the page where the previous one ended. Dragging 600
  // back from page 2 leaves the offset at 2160 - 600 = 1560, or 1.44 pages, so page 1 is nearest.
  // A drag of 200 is only 0.19 of a page and turns it by the threshold instead.
  const Row rows[] = {
      {"short drag stays", -100, 0},
      {"flick past the threshold turns one page", -200, 1},
      {"long drag goes to the nearest page", -1500, 2},
      {"no page past the last", -900, 2},
      {"back one page", 600, 1},
      {"back past the first", 3000, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    float from = row.dragX < 0 ? 900.0f : 100.0f;
    Drag({from, 960}, {from + row.dragX, 960}, 8);
    // The page is already decided on release; the content then needs the time below to slide into
    // place.
    EXPECT_EQ(pages->CurrentPage(), row.page);
    RunSeconds(0.3f);
    EXPECT_FALSE(pages->IsMoving());
    EXPECT_NEAR(content->AnchoredPosition.x, -1080.0f * row.page, 0.01f);
  }
  // The first and fourth rows stay on their page and so add no entry.
  EXPECT_EQ(changed, (std::vector<int>{1, 2, 1, 0}));
  pages->NextPage();
  RunSeconds(0.3f);
  EXPECT_NEAR(content->AnchoredPosition.x, -1080.0f, 0.01f);
}

}  // namespace
