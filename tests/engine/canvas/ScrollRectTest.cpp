#include "engine/canvas/ScrollRect.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/UiImage.h"
#include "engine/input/Input.h"
#include "engine/templates/Instantiator.h"
#include "engine/templates/Template.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

// A 600 x 800 viewport in the middle of a 1080 x 1920 canvas (one canvas unit per pixel)
// with a list 2000 units tall hanging from its top edge: it can scroll 1200 units.
class ScrollRectTest : public canvas_test::CanvasFixture {
 protected:
  ScrollRectTest() {
    world.CreateObject("EventSystem")->AddComponent<EventSystem>();
    view = MakeBox("View", nullptr, {0, 0}, {600, 800});
    view->Object().AddComponent<UiImage>();
    view->Object().AddComponent<RectMask2D>();
    content = MakeRect("Content", &view->Object(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 2000});
    scroll = view->Object().AddComponent<ScrollRect>();
    scroll->Content = content;
  }

  // A drag in `steps` frames, then the release; the content position just before release.
  Vector2 Drag(Vector2 from, Vector2 to, int steps = 6) {
    sim.Down(from);
    RunFrame();
    for (int i = 1; i <= steps; ++i) {
      sim.Move(from + (to - from) * (static_cast<float>(i) / steps));
      RunFrame();
    }
    Vector2 held = content->AnchoredPosition;
    sim.Up(to);
    RunFrame();
    return held;
  }
  static constexpr Vector2 kCentre{540, 960};

  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
  InputSimulator sim{world};
};

// Where the list is while the finger holds it and where it comes to rest, for drags within
// the ends and past them, in each movement type, along one axis or the other, and under a
// perspective UI camera (the same canvas units, whatever the camera).
TEST_F(ScrollRectTest, DragsFollowTheFingerAndKeepToTheEnds) {
  struct Row {
    const char* name;
    ScrollRect::MovementType movement;
    float dragY;                   // screen pixels, up is positive
    std::optional<float> heldY;    // content y while held, when exact
    std::optional<float> heldMax;  // or an upper bound for it
    float restY;
    bool underCamera = false;
    bool horizontalOnly = false;
  };
  using M = ScrollRect::MovementType;
  // The elastic pull past an end: 200 units down a view 800 tall, 20 across one 600 wide.
  const float rubber200 = (1 - 1 / (200 * 0.55f / 800 + 1)) * 800;
  const float rubber20 = (1 - 1 / (20 * 0.55f / 600 + 1)) * 600;
  const Row rows[] = {
      {"within the ends", M::Elastic, 300, 300, {}, 300},
      {"within the ends, clamped", M::Clamped, 300, 300, {}, 300},
      {"past the top, clamped", M::Clamped, -200, 0, {}, 0},
      {"past the top, elastic pulls less and springs back", M::Elastic, -200, -rubber200, {}, 0},
      {"past the top, unrestricted", M::Unrestricted, -200, -200, {}, -200},
      {"past the bottom, clamped", M::Clamped, 1300, 1200, {}, 1200},
      {"past the bottom, elastic", M::Elastic, 1300, {}, 1300, 1200},
      {"under a perspective camera", M::Elastic, 300, 300, {}, 300, true},
      {"horizontal only ignores vertical drags", M::Elastic, 300, 0, {}, 0, false, true},
  };
  SceneObject* cameraObject = world.CreateObject("UICamera");
  auto* camera = cameraObject->AddComponent<Camera>();
  cameraObject->GetTransform().SetEulerAngles({-15, 20, 0});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    canvas->Mode = row.underCamera ? Canvas::RenderMode::ScreenSpaceCamera
                                   : Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->WorldCamera = cameraObject;
    canvas->PlaneDistance = 10;
    ASSERT_EQ(canvas->RenderCamera(), row.underCamera ? camera : nullptr);
    scroll->Movement = row.movement;
    scroll->Inertia = false;
    scroll->Horizontal = row.horizontalOnly;
    scroll->Vertical = !row.horizontalOnly;
    content->AnchoredPosition = {0, 0};
    // Start low in the view for upward drags and high for downward ones, so the finger
    // stays on the list; the screen is tall enough for the longest drag.
    Vector2 from = kCentre + Vector2(0, row.dragY > 0 ? -380.0f : 380.0f);
    Vector2 to = from + Vector2(20, row.dragY);
    Vector2 held = Drag(from, to);
    if (row.heldY) {
      EXPECT_NEAR(held.y, *row.heldY, 0.05f);
    }
    if (row.heldMax) {
      EXPECT_LT(held.y, *row.heldMax);
      EXPECT_GT(held.y, row.restY);
    }
    // The list is as wide as the view, so a sideways drag only pulls it elastically.
    EXPECT_NEAR(held.x, row.horizontalOnly ? rubber20 : 0.0f, 0.05f);
    RunSeconds(1);
    EXPECT_NEAR(content->AnchoredPosition.y, row.restY, 0.05f);
    EXPECT_NEAR(content->AnchoredPosition.x, 0, 0.05f);
    EXPECT_EQ(scroll->Velocity(), Vector2(0));
  }
}

// Released while moving, the list glides on in the same direction, slows down and stops;
// a glide that reaches an end springs back to it. Without inertia it stops at once.
TEST_F(ScrollRectTest, FlingsGlideAndSettle) {
  struct Row {
    const char* name;
    bool inertia;
    float dragY;
    float minGlide, maxRest;  // travel after release, and where it may end at most
  };
  const Row rows[] = {
      {"gentle fling glides and slows to a stop", true, 100, 50, 1100},
      {"strong fling stops at the bottom end", true, 700, 1, 1200},
      {"no inertia stops where released", false, 300, 0, 1200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scroll->Inertia = row.inertia;
    scroll->Movement = ScrollRect::MovementType::Elastic;
    content->AnchoredPosition = {0, 0};
    scroll->StopMovement();
    Vector2 from = kCentre - Vector2(0, 380);
    Drag(from, from + Vector2(0, row.dragY), 3);
    float released = content->AnchoredPosition.y;
    RunSeconds(0.1f);
    float soon = content->AnchoredPosition.y;
    RunSeconds(4);
    float rest = content->AnchoredPosition.y;
    if (row.inertia) {
      EXPECT_GT(soon, released);
      EXPECT_GE(rest - released, row.minGlide);
    } else {
      EXPECT_FLOAT_EQ(rest, released);
    }
    EXPECT_LE(rest, row.maxRest + 0.05f);
    EXPECT_EQ(scroll->Velocity(), Vector2(0));
    RunFrames(2);
    EXPECT_FLOAT_EQ(content->AnchoredPosition.y, rest);  // it has stopped
  }
}

// A list shorter than the view rests at the top (its pivot's side) and cannot be scrolled.
TEST_F(ScrollRectTest, ShortContentRestsAtItsPivotSide) {
  content->SizeDelta = {0, 300};
  Drag(kCentre, kCentre + Vector2(0, 200));
  RunSeconds(1);
  EXPECT_NEAR(content->AnchoredPosition.y, 0, 0.05f);
  EXPECT_EQ(scroll->NormalizedPosition(), Vector2(0));
  content->Pivot = {0.5f, 0};
  content->AnchoredPosition = {0, -500};  // pivot at the bottom: rests at the bottom edge
  RunSeconds(1);
  EXPECT_NEAR(content->AnchoredPosition.y, -800, 0.05f);
}

// Normalized positions: 1 shows the top, 0 the bottom; setting one moves the list at once,
// clamps past the ends and reports the change.
TEST_F(ScrollRectTest, NormalizedPositionMovesAndReports) {
  std::vector<float> reported;
  scroll->OnValueChanged.Subscribe([&](Vector2 v) { reported.push_back(v.y); });
  RunFrame();
  EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1, 1e-4f);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->AnchoredPosition.y, 1200, 0.01f);
  scroll->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(content->AnchoredPosition.y, 900, 0.01f);
  scroll->SetVerticalNormalizedPosition(-3);
  EXPECT_NEAR(content->AnchoredPosition.y, 1200, 0.01f);
  RunFrames(3);  // at rest: nothing more to report
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_NEAR(reported[0], 0, 1e-4f);
  EXPECT_NEAR(reported[1], 0.25f, 1e-4f);
  EXPECT_NEAR(reported[2], 0, 1e-4f);
}

// A button in the list clicks on a tap; a drag that starts on it scrolls the list instead.
TEST_F(ScrollRectTest, ButtonsInTheListClickOnTapsOnly) {
  auto* item = MakeRect("Item", &content->Object(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {0, 200});
  item->Object().AddComponent<UiImage>();
  auto* button = item->Object().AddComponent<Button>();
  int clicks = 0;
  button->OnClick.Subscribe([&] { ++clicks; });
  Vector2 onItem = kCentre + Vector2(0, 200);  // the item spans y 1060 to 1260
  sim.Down(onItem);
  RunFrame();
  sim.Up(onItem);
  RunFrame();
  EXPECT_EQ(clicks, 1);
  scroll->Inertia = false;
  Drag(onItem, onItem + Vector2(0, 150));
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(content->AnchoredPosition.y, 150, 0.05f);
}

// A scroll view and a camera canvas written in a template load with their fields and
// references, and a copy of the scroll view scrolls its own content.
TEST_F(ScrollRectTest, TemplatesSetTheFieldsAndCopiesKeepTheirContent) {
  RegisterCanvasComponents();
  RegisterCameraComponents();
  auto parsed = Template::Parse(R"({"name": "Screen", "components": [
      {"type": "RectTransform"},
      {"type": "Canvas", "renderMode": 1, "worldCamera": "Eye", "planeDistance": 7}],
    "children": [
      {"name": "Eye", "components": [{"type": "Camera", "orthographic": true}]},
      {"name": "List", "components": [{"type": "RectTransform", "sizeDelta": [400, 600]},
        {"type": "UiImage"}, {"type": "RectMask2D"},
        {"type": "ScrollRect", "content": "List/Rows", "horizontal": true, "vertical": false,
         "movementType": 2, "elasticity": 0.3, "inertia": false, "decelerationRate": 0.5}],
       "children": [{"name": "Rows", "components": [{"type": "RectTransform",
         "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
         "sizeDelta": [1600, 0]}]}]}]})",
                                "Test/ScrollScreen");
  ASSERT_TRUE(parsed) << parsed.ErrorMessage();
  auto made = Instantiator::Instantiate(**parsed, nullptr, &world);
  ASSERT_TRUE(made) << made.ErrorMessage();
  SceneObject* screen = *made;
  auto* loaded = screen->GetComponent<Canvas>();
  EXPECT_EQ(loaded->Mode, Canvas::RenderMode::ScreenSpaceCamera);
  EXPECT_FLOAT_EQ(loaded->PlaneDistance, 7);
  EXPECT_EQ(loaded->WorldCamera, &screen->GetTransform().Find("Eye")->Object());
  EXPECT_NE(loaded->RenderCamera(), nullptr);

  SceneObject& list = screen->GetTransform().Find("List")->Object();
  auto* s = list.GetComponent<ScrollRect>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Content,
            screen->GetTransform().Find("List/Rows")->Object().GetComponent<RectTransform>());
  EXPECT_TRUE(s->Horizontal);
  EXPECT_FALSE(s->Vertical);
  EXPECT_EQ(s->Movement, ScrollRect::MovementType::Clamped);
  EXPECT_FLOAT_EQ(s->Elasticity, 0.3f);
  EXPECT_FALSE(s->Inertia);
  EXPECT_FLOAT_EQ(s->DecelerationRate, 0.5f);

  SceneObject* copy = Instantiator::Instantiate(list, &screen->GetTransform());
  auto* copied = copy->GetComponent<ScrollRect>();
  ASSERT_NE(copied->Content, nullptr);
  EXPECT_EQ(&copied->Content->Object(), &copy->GetTransform().Find("Rows")->Object());
  copied->SetHorizontalNormalizedPosition(1);
  EXPECT_NEAR(copied->Content->AnchoredPosition.x, -1200, 0.01f);
  EXPECT_FLOAT_EQ(s->Content->AnchoredPosition.x, 0);
}

}  // namespace
