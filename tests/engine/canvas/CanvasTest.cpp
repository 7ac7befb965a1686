#include "engine/canvas/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectMask2D.h"
#include "engine/canvas/RectTransformUtility.h"
#include "engine/canvas/UiImage.h"
#include "engine/gfx/UiDrawList.h"
#include "tests/engine/canvas/CanvasFixture.h"

using namespace engine;

namespace {

// A UI camera as a scene sets it up, and the screen sizes to try it on.
struct CameraSetup {
  const char* name;
  bool orthographic;
  float planeDistance;
  Vector3 position;
  Vector3 euler;  // degrees
};
const CameraSetup kCameras[] = {
    {"orthographic at the origin, plane 0", true, 0, {0, 0, 0}, {0, 0, 0}},
    {"orthographic moved and turned, plane 100", true, 100, {3, -2, 7}, {10, 30, 5}},
    {"perspective at the origin, plane 10", false, 10, {0, 0, 0}, {0, 0, 0}},
    {"perspective moved and turned, plane 4", false, 4, {-1, 5, 2}, {-20, 45, 0}},
};
struct ScreenSize {
  int width, height;
};
const ScreenSize kScreens[] = {{1080, 1920}, {720, 1600}};

class CanvasTest : public canvas_test::CanvasFixture {
 protected:
  CanvasTest() {
    cameraObject = world.CreateObject("UICamera");
    camera = cameraObject->AddComponent<Camera>();
    scaler->MatchWidthOrHeight = 0.5f;
    // A corner-anchored box at the top-right and a stretched panel with margins, each with
    // a child, so both kinds of placement and nesting are covered.
    corner = MakeRect("Corner", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
    stretched = MakeRect("Stretched", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretched->SetOffsetMin({40, 300});
    stretched->SetOffsetMax({-60, -500});
    inner = MakeRect("Inner", &stretched->Object(), {0, 0}, {0, 0}, {0, 0}, {30, 40}, {120, 80});
  }

  void UseCamera(const CameraSetup& setup) {
    camera->Orthographic = setup.orthographic;
    camera->OrthographicSize = 5;
    camera->FieldOfView = 60;
    cameraObject->GetTransform().SetPosition(setup.position);
    cameraObject->GetTransform().SetEulerAngles(setup.euler);
    canvas->Mode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas->WorldCamera = cameraObject;
    canvas->PlaneDistance = setup.planeDistance;
  }
  void UseOverlay() {
    canvas->Mode = Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->WorldCamera = nullptr;
  }
  std::vector<RectTransform*> Rects() const { return {corner, stretched, inner}; }

  // The world corners of every rectangle, as the overlay draws them (screen pixels).
  std::vector<Vector2> OverlayPixels() {
    UseOverlay();
    canvas->Layout();
    std::vector<Vector2> out;
    for (RectTransform* rt : Rects()) {
      Vector3 c[4];
      rt->GetWorldCorners(c);
      for (const Vector3& p : c) out.emplace_back(p.x, p.y);
      Vector3 pivot = rt->GetTransform().Position();
      out.emplace_back(pivot.x, pivot.y);
    }
    return out;
  }

  static void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 0.05f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
  }

  SceneObject* cameraObject = nullptr;
  Camera* camera = nullptr;
  RectTransform* corner = nullptr;
  RectTransform* stretched = nullptr;
  RectTransform* inner = nullptr;
};

// Under a camera the rectangles' world corners and pivots are true world points on the
// canvas plane: the camera projects each to the pixel where the overlay would put it, at
// the plane's depth, and the camera's screen-to-world at that depth comes back to it.
TEST_F(CanvasTest, CameraModePutsRectanglesWhereTheCameraDrawsThem) {
  for (const ScreenSize& screenSize : kScreens) {
    world.SetScreenSize(screenSize.width, screenSize.height);
    std::vector<Vector2> pixels = OverlayPixels();
    for (const CameraSetup& setup : kCameras) {
      SCOPED_TRACE(std::string(setup.name) + " on " + std::to_string(screenSize.width) + "x" +
                   std::to_string(screenSize.height));
      UseCamera(setup);
      canvas->Layout();
      ASSERT_EQ(canvas->RenderCamera(), camera);
      size_t i = 0;
      for (RectTransform* rt : Rects()) {
        SCOPED_TRACE(rt->Object().Name());
        Vector3 c[5];
        rt->GetWorldCorners(c);
        c[4] = rt->GetTransform().Position();
        for (const Vector3& world : c) {
          Vector3 screen = camera->WorldToScreenPoint(world);
          ExpectNear(Vector2(screen), pixels[i]);
          EXPECT_NEAR(screen.z, setup.planeDistance, 1e-3f);
          ExpectNear(RectTransformUtility::WorldToScreenPoint(camera, world), pixels[i]);
          Vector3 back = camera->ScreenToWorldPoint({pixels[i], setup.planeDistance});
          EXPECT_NEAR(glm::length(back - world), 0, 1e-3f);
          ++i;
        }
      }
      // The canvas keeps its size in canvas units, whatever the camera.
      EXPECT_NEAR(corner->Size().x, 200, 1e-3f);
    }
  }
}

// Draw lists stay in screen pixels: the same tree gives the same quads in both modes.
TEST_F(CanvasTest, DrawListsAreTheSameInBothModes) {
  for (RectTransform* rt : Rects()) rt->Object().AddComponent<UiImage>();
  stretched->Object().AddComponent<RectMask2D>();
  inner->AnchoredPosition = {-50, -30};  // half outside its mask
  for (const ScreenSize& screenSize : kScreens) {
    world.SetScreenSize(screenSize.width, screenSize.height);
    UseOverlay();
    UiDrawList overlay;
    canvas->BuildDrawList(overlay, screenSize.width, screenSize.height);
    ASSERT_EQ(overlay.Vertices.size(), 12u);
    for (const CameraSetup& setup : kCameras) {
      SCOPED_TRACE(setup.name);
      UseCamera(setup);
      UiDrawList list;
      canvas->BuildDrawList(list, screenSize.width, screenSize.height);
      ASSERT_EQ(list.Vertices.size(), overlay.Vertices.size());
      for (size_t i = 0; i < list.Vertices.size(); ++i)
        ExpectNear(list.Vertices[i].Position, overlay.Vertices[i].Position);
      ASSERT_EQ(list.Commands.size(), overlay.Commands.size());
      const UiDrawCommand& clipped = list.Commands.back();
      ASSERT_TRUE(clipped.HasClip);
      EXPECT_NEAR(clipped.ClipX, overlay.Commands.back().ClipX, 0.05f);
      EXPECT_NEAR(clipped.ClipY, overlay.Commands.back().ClipY, 0.05f);
      EXPECT_NEAR(clipped.ClipWidth, overlay.Commands.back().ClipWidth, 0.05f);
      EXPECT_NEAR(clipped.ClipHeight, overlay.Commands.back().ClipHeight, 0.05f);
    }
  }
}

// Screen point -> local point -> world -> screen point comes back to the same pixel, and
// the local point is the one the overlay gives (canvas units do not depend on the mode).
// A rectangle lifted off the canvas plane and tilted still converts exactly, because the
// view ray is taken to the rectangle's own plane.
TEST_F(CanvasTest, ScreenLocalScreenRoundTrips) {
  auto* lifted = MakeBox("Lifted", nullptr, {100, -200}, {300, 300});
  lifted->GetTransform().SetLocalPosition({0, 0, 1.5f});
  lifted->GetTransform().SetLocalEulerAngles({0, 25, 10});
  const Vector2 points[] = {{100, 100}, {540, 960}, {650, 1500}, {30, 1800}};
  for (const ScreenSize& screenSize : kScreens) {
    world.SetScreenSize(screenSize.width, screenSize.height);
    UseOverlay();
    std::vector<Vector2> overlayLocals;
    for (RectTransform* rt : Rects())
      for (Vector2 p : points) {
        Vector2 local;
        ASSERT_TRUE(
            RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, p, nullptr, local));
        overlayLocals.push_back(local);
      }
    for (const CameraSetup& setup : kCameras) {
      SCOPED_TRACE(setup.name);
      UseCamera(setup);
      size_t i = 0;
      for (RectTransform* rt : {corner, stretched, inner, lifted}) {
        SCOPED_TRACE(rt->Object().Name());
        for (Vector2 p : points) {
          Vector2 local;
          ASSERT_TRUE(
              RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, p, camera, local));
          Vector3 world = rt->GetTransform().TransformPoint({local, 0});
          ExpectNear(RectTransformUtility::WorldToScreenPoint(camera, world), p, 0.02f);
          Vector3 onPlane;
          ASSERT_TRUE(
              RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, p, camera, onPlane));
          EXPECT_NEAR(glm::length(onPlane - world), 0, 1e-3f);
          // The rectangle's own query goes through its canvas and agrees.
          Vector2 viaCanvas;
          ASSERT_TRUE(rt->ScreenPointToLocal(p, viaCanvas));
          ExpectNear(viaCanvas, local, 0.01f);
          if (rt != lifted) ExpectNear(local, overlayLocals[i++], 0.02f);
        }
      }
    }
  }
}

// The same screen points hit the same graphics in both modes, front-most first: nested
// boxes, a mask that cuts its child, and the canvas edges.
TEST_F(CanvasTest, HitTestingMatchesTheOverlay) {
  auto* events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  for (RectTransform* rt : Rects()) rt->Object().AddComponent<UiImage>();
  stretched->Object().AddComponent<RectMask2D>();
  inner->AnchoredPosition = {-50, -30};

  for (const ScreenSize& screenSize : kScreens) {
    world.SetScreenSize(screenSize.width, screenSize.height);
    std::vector<Vector2> points;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 9; ++x)
        points.emplace_back((x + 0.37f) * screenSize.width / 9.0f,
                            (y + 0.61f) * screenSize.height / 16.0f);
    UseOverlay();
    std::vector<std::vector<Graphic*>> expected;
    size_t hitsSeen = 0;
    for (Vector2 p : points) {
      expected.push_back(events->RaycastAll(p));
      hitsSeen += expected.back().size();
    }
    ASSERT_GT(hitsSeen, 20u);  // the grid does touch the boxes
    for (const CameraSetup& setup : kCameras) {
      SCOPED_TRACE(setup.name);
      UseCamera(setup);
      for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "at " << points[i].x << ", " << points[i].y);
        EXPECT_EQ(events->RaycastAll(points[i]), expected[i]);
      }
    }
  }
}

// A box lifted towards a perspective camera is drawn larger than on the canvas plane, and
// it is hit exactly where it is drawn.
TEST_F(CanvasTest, LiftedBoxIsHitWhereItIsDrawn) {
  world.SetScreenSize(1080, 1920);
  auto* events = world.CreateObject("EventSystem")->AddComponent<EventSystem>();
  auto* lifted = MakeBox("Lifted", nullptr, {-100, 200}, {300, 300});
  lifted->GetTransform().SetLocalPosition({0, 0, -400});
  auto* image = lifted->Object().AddComponent<UiImage>();
  UseCamera(kCameras[3]);
  UiDrawList list;
  canvas->BuildDrawList(list, 1080, 1920);
  ASSERT_EQ(list.Vertices.size(), 4u);
  UiRect drawn = UiRect::MinMax(list.Vertices[0].Position, list.Vertices[2].Position);
  EXPECT_GT(drawn.Width, 300 * canvas->ScaleFactor() + 10);  // nearer, so larger
  Vector2 c = drawn.Center(), half = drawn.Size() * 0.5f;
  const Vector2 offsets[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (Vector2 o : offsets) {
    SCOPED_TRACE(testing::Message() << "towards " << o.x << ", " << o.y);
    EXPECT_EQ(events->Raycast(c + o * (glm::abs(half) - Vector2(2))), image);
    EXPECT_EQ(events->Raycast(c + o * (glm::abs(half) + Vector2(2))), nullptr);
  }
}

// Effects fly between the 3D view and the UI: a board point goes to the screen through the
// game camera and into the UI camera's world at the canvas plane; a UI image put there by
// its Transform (as tweens move things) keeps that place through layouts, is drawn on the
// board point's pixel and can then fly to a counter. An AnchoredPosition written after the
// move wins, as it says where the rectangle goes.
TEST_F(CanvasTest, EffectsPlacedByWorldPositionStayWhereTheyWereSent) {
  world.SetScreenSize(1080, 1920);
  SceneObject* gameCameraObject = world.CreateObject("GameCamera");
  auto* gameCamera = gameCameraObject->AddComponent<Camera>();
  gameCamera->Depth = -1;
  gameCameraObject->GetTransform().SetPosition({0, 12, -9});
  gameCameraObject->GetTransform().SetEulerAngles({55, 0, 0});
  const Vector3 boardPoint{1.5f, 0, 2};
  const Vector2 boardPixel(gameCamera->WorldToScreenPoint(boardPoint));
  auto* counter = MakeRect("Counter", nullptr, {0, 1}, {0, 1}, {0, 1}, {40, -40}, {160, 80});

  for (const CameraSetup& setup : kCameras) {
    SCOPED_TRACE(setup.name);
    UseCamera(setup);
    RunFrame();  // the canvas has been placed in front of its camera
    // A fresh star, moved before it was ever laid out.
    auto* star = MakeBox("Star", nullptr, {0, 0}, {50, 50});
    star->Object().AddComponent<UiImage>();
    Vector3 start = camera->ScreenToWorldPoint({boardPixel, setup.planeDistance});
    star->GetTransform().SetPosition(start);
    RunFrame();
    EXPECT_NEAR(glm::length(star->GetTransform().Position() - start), 0, 1e-3f);
    UiDrawList list;
    canvas->BuildDrawList(list, 1080, 1920);
    ASSERT_EQ(list.Vertices.size(), 4u);
    Vector2 drawn = (list.Vertices[0].Position + list.Vertices[2].Position) * 0.5f;
    ExpectNear(drawn, boardPixel);
    EXPECT_TRUE(star->ContainsScreenPoint(boardPixel));

    // Fly to the counter a step per frame, as a tween would, with layouts in between.
    Vector3 target = counter->GetTransform().Position();
    for (int i = 1; i <= 4; ++i) {
      star->GetTransform().SetPosition(glm::mix(start, target, i / 4.0f));
      RunFrame();
    }
    Vector2 counterPixel = RectTransformUtility::WorldToScreenPoint(camera, target);
    ExpectNear(RectTransformUtility::WorldToScreenPoint(camera, star->GetTransform().Position()),
               counterPixel);

    // Moved and then given an anchored position: the anchored position wins.
    star->GetTransform().SetPosition(start);
    star->AnchoredPosition = {0, 0};
    RunFrame();
    ExpectNear(RectTransformUtility::WorldToScreenPoint(camera, star->GetTransform().Position()),
               {540, 960});
    world.DestroyImmediate(&star->Object());
  }
}

// A viewport that covers part of the screen: the canvas fills the viewport, not the screen.
TEST_F(CanvasTest, CameraCanvasCoversTheCameraViewport) {
  world.SetScreenSize(1080, 1920);
  UseCamera(kCameras[2]);
  camera->Rect = {0.25f, 0.5f, 0.5f, 0.5f};
  auto* fill = MakeRect("Fill", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  canvas->Layout();
  Vector3 c[4];
  fill->GetWorldCorners(c);
  ExpectNear(RectTransformUtility::WorldToScreenPoint(camera, c[0]), {270, 960});
  ExpectNear(RectTransformUtility::WorldToScreenPoint(camera, c[2]), {810, 1920});
}

// Setups the camera cannot place a canvas with: the canvas lays out as an overlay (or, for
// a perspective plane at the eye, on the near plane) and nothing breaks.
TEST_F(CanvasTest, UnusableCamerasFallBack) {
  world.SetScreenSize(1080, 1920);
  World otherWorld;
  world.MakeCurrent();
  struct Row {
    const char* name;
    std::function<void()> change;
    bool placedByCamera;
  };
  const Row rows[] = {
      {"perspective plane at the eye goes to the near plane", [this] { canvas->PlaneDistance = 0; },
       true},
      {"perspective plane behind the eye goes to the near plane",
       [this] { canvas->PlaneDistance = -3; }, true},
      {"orthographic size zero",
       [this] {
         camera->Orthographic = true;
         camera->OrthographicSize = 0;
       },
       false},
      {"viewport without area",
       [this] {
         camera->Rect = {0, 0, 0, 1};
       },
       false},
      {"object without a camera",
       [this] { canvas->WorldCamera = world.CreateObject("NotACamera"); }, false},
      {"camera object destroyed",
       [this] {
         canvas->Layout();  // seen once while alive
         world.DestroyImmediate(cameraObject);
         cameraObject = nullptr;
         camera = nullptr;
       },
       false},
      {"camera object destroyed before the canvas saw it",
       [this] {
         SceneObject* other = world.CreateObject("OtherCamera");
         other->AddComponent<Camera>();
         canvas->WorldCamera = other;
         world.DestroyImmediate(other);
       },
       false},
      {"camera object destroyed, end of frame not reached",
       [this] {
         canvas->Layout();
         world.Destroy(cameraObject);
         cameraObject = nullptr;
         camera = nullptr;
       },
       false},
      {"camera of another world",
       [&] {
         SceneObject* there = otherWorld.CreateObject("ThereCamera");
         there->AddComponent<Camera>();
         canvas->WorldCamera = there;
       },
       false},
  };
  std::vector<Vector2> pixels = OverlayPixels();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!cameraObject) {
      cameraObject = world.CreateObject("UICamera");
      camera = cameraObject->AddComponent<Camera>();
    }
    camera->Rect = {0, 0, 1, 1};
    UseCamera(kCameras[3]);
    row.change();
    canvas->Layout();
    Camera* used = canvas->RenderCamera();
    EXPECT_EQ(used != nullptr, row.placedByCamera);
    Vector3 c[4];
    corner->GetWorldCorners(c);
    for (int i = 0; i < 4; ++i)
      ExpectNear(RectTransformUtility::WorldToScreenPoint(used, c[i]), pixels[i]);
    Vector2 local;
    ASSERT_TRUE(corner->ScreenPointToLocal(pixels[0] + Vector2(1, 1), local));
    ExpectNear(local, {-199, -99});
    // A reference to a dead camera is dropped, not kept dangling.
    if (std::string_view(row.name).starts_with("camera object destroyed") ||
        std::string_view(row.name).starts_with("camera of another world")) {
      EXPECT_EQ(canvas->WorldCamera, nullptr);
      EXPECT_FALSE(canvas->WorldCamera.IsSet());
    }
  }
}

// A nested canvas, even one that draws itself, is placed by the root canvas's camera.
TEST_F(CanvasTest, NestedCanvasFollowsTheRootCamera) {
  world.SetScreenSize(1080, 1920);
  std::vector<Vector2> pixels = OverlayPixels();
  auto* nestedCanvas = stretched->Object().AddComponent<Canvas>();
  nestedCanvas->OverrideSorting = true;
  UseCamera(kCameras[3]);
  nestedCanvas->Layout();
  EXPECT_EQ(nestedCanvas->RenderCamera(), camera);
  EXPECT_EQ(nestedCanvas->RootCanvas(), canvas);
  Vector3 c[4];
  inner->GetWorldCorners(c);
  for (int i = 0; i < 4; ++i) ExpectNear(nestedCanvas->WorldToScreen(c[i]), pixels[10 + i]);
}

}  // namespace
