/*
 * Checks the camera's conversions between world, screen, ray and clip space against each other and
 * against values worked out by hand, for perspective and orthographic views. Screen points carry
 * the pixel in x and y and the depth along the camera's forward axis in z, which is what makes
 * them reversible. The last test covers how the main camera is chosen as cameras are disabled,
 * deactivated and destroyed.
 */
#include "engine/camera/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/WorldFixture.h"

namespace {

using engine::Camera;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

void ExpectNear(const Vector3& a, const Vector3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public testing_support::WorldFixture {
 protected:
  Camera* MakeCamera(const std::string& name = "Camera") {
    auto* o = world.CreateObject(name);
    return o->AddComponent<Camera>();
  }
};

// One camera pose and screen size, with angles in degrees. Two tests share the table, so a new row
// must suit both the round trips and the matrix check.
struct ViewCase {
  const char* name;
  bool orthographic;
  Vector3 position;
  Vector3 euler;
  int width, height;
};

const std::vector<ViewCase> kViews = {
    {"perspective identity portrait", false, {0, 0, 0}, {0, 0, 0}, 1080, 1920},
    {"perspective looking down landscape", false, {0, 20, -5}, {70, 0, 0}, 1920, 1080},
    {"perspective yawed and rolled", false, {3, 4, 5}, {15, 130, 25}, 1080, 1920},
    {"orthographic looking down portrait", true, {0, 30, 0}, {90, 0, 0}, 1080, 1920},
    {"orthographic rotated landscape", true, {-2, 5, 7}, {30, -60, 10}, 1920, 1080},
};

TEST_F(CameraTest, WorldScreenWorldAndRaysRoundTrip) {
  const std::vector<Vector3> localPoints = {{0, 0, 10}, {2, -3, 8}, {-4, 5, 25}, {0.5f, 0.5f, 3}};
  for (const auto& row : kViews) {
    SCOPED_TRACE(row.name);
    world.SetScreenSize(row.width, row.height);
    Camera* cam = MakeCamera();
    cam->Orthographic = row.orthographic;
    cam->OrthographicSize = 6;
    cam->GetTransform().SetPosition(row.position);
    cam->GetTransform().SetEulerAngles(row.euler);
    for (const Vector3& local : localPoints) {
      // Points given in the camera's frame, so each lies in front of it.
      Vector3 p = cam->GetTransform().TransformPoint(local);
      Vector3 s = cam->WorldToScreenPoint(p);
      // The depth equals the point's local z, not its distance from the eye: local (2, -3, 8) must
      // give 8, although it lies about 8.8 away.
      EXPECT_NEAR(s.z, local.z, 1e-3f);
      ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-3f);

      engine::Ray ray = cam->ScreenPointToRay(Vector2(s));
      EXPECT_NEAR(glm::length(ray.Direction), 1.0f, 1e-5f);
      // Projects the point onto the unit-length ray to find the distance to it. This works
      // wherever the ray starts, and the point found matches p only if the ray really passes
      // through it.
      float along = glm::dot(p - ray.Origin, ray.Direction);
      EXPECT_GT(along, 0.0f);
      ExpectNear(ray.GetPoint(along), p, 2e-3f);
    }
    // Removes this row's camera at once, so that cameras do not pile up in the world from row to
    // row.
    world.DestroyImmediate(&cam->Object());
  }
}

TEST_F(CameraTest, MatricesAgreeWithScreenConversion) {
  for (const auto& row : kViews) {
    SCOPED_TRACE(row.name);
    world.SetScreenSize(row.width, row.height);
    Camera* cam = MakeCamera();
    cam->Orthographic = row.orthographic;
    cam->NearClipPlane = 0.5f;
    cam->FarClipPlane = 100;
    cam->GetTransform().SetPosition(row.position);
    cam->GetTransform().SetEulerAngles(row.euler);
    Vector3 p = cam->GetTransform().TransformPoint({1.5f, -2, 12});
    Vector4 clip = cam->ViewProjectionMatrix() * Vector4(p, 1);
    // Dividing by w brings the visible range to -1..1 on each axis. The checks below stretch that
    // to pixels: x = 0 on a 1080 wide screen gives (0 + 1) * 0.5 * 1080 = 540.
    Vector3 ndc = Vector3(clip) / clip.w;
    Vector3 s = cam->WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * row.width, s.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * row.height, s.y, 0.05f);
    // The near plane maps to clip z -1 and the far plane to +1 (OpenGL).
    for (auto [depth, expected] : {std::pair{0.5f, -1.0f}, std::pair{100.0f, 1.0f}}) {
      // A point straight ahead at the depth of a clip plane; the two depths must stay equal to
      // NearClipPlane and FarClipPlane set above.
      Vector3 q = cam->GetTransform().TransformPoint({0, 0, depth});
      Vector4 c = cam->ViewProjectionMatrix() * Vector4(q, 1);
      EXPECT_NEAR(c.z / c.w, expected, 1e-3f);
    }
    world.DestroyImmediate(&cam->Object());
  }
}

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndForwardIsPlusZ) {
  world.SetScreenSize(1000, 2000);
  Camera* cam = MakeCamera();
  cam->FieldOfView = 90;
  // Straight ahead is the screen centre.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {500, 1000, 10}, 1e-2f);
  // Up is towards larger y, right (+X) towards larger x.
  Vector3 upLeft = cam->WorldToScreenPoint({-1, 1, 10});
  EXPECT_LT(upLeft.x, 500);
  EXPECT_GT(upLeft.y, 1000);
  // With a 90 degree vertical field, the top edge at depth 10 is 10 units up.
  ExpectNear(cam->WorldToScreenPoint({0, 10, 10}), {500, 2000, 10}, 1e-2f);
  // The bottom-left pixel: at depth 10 the view reaches 10 units down, and the aspect of 0.5
  // halves that to 5 units left.
  ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {-5, -10, 10}, 1e-3f);
  EXPECT_NEAR(cam->Aspect(), 0.5f, 1e-6f);
}

TEST_F(CameraTest, PointBehindCameraHasNegativeDepth) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    Camera* cam = MakeCamera();
    cam->Orthographic = ortho;
    cam->GetTransform().SetPosition({0, 10, 0});
    cam->GetTransform().SetEulerAngles({90, 0, 0});  // looking down
    // Looking down from height 10, depth is 10 minus the point's y: 6 for y = 4, and -3 for y =
    // 13, which lies above the camera.
    EXPECT_NEAR(cam->WorldToScreenPoint({1, 4, 1}).z, 6, 1e-4f);
    EXPECT_NEAR(cam->WorldToScreenPoint({1, 13, 1}).z, -3, 1e-4f);
    world.DestroyImmediate(&cam->Object());
  }
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
  world.SetScreenSize(900, 1800);
  Camera* cam = MakeCamera();
  cam->Orthographic = true;
  cam->OrthographicSize = 8;
  // The top-right pixel: size 8 is the half height, and 900 / 1800 makes the half width 4. Depth
  // has no influence on x and y here.
  ExpectNear(cam->ScreenToWorldPoint({900, 1800, 5}), {4, 8, 5}, 1e-4f);
  // Every ray of an orthographic camera is parallel to its forward axis.
  engine::Ray ray = cam->ScreenPointToRay(Vector2(100, 300));
  ExpectNear(ray.Direction, {0, 0, 1}, 1e-6f);
}

TEST_F(CameraTest, ViewportRectMapsIntoItsPartOfTheScreen) {
  world.SetScreenSize(1000, 1000);
  Camera* cam = MakeCamera();
  cam->Rect = {0.5f, 0, 0.5f, 0.5f};  // bottom-right quarter
  auto r = cam->PixelRect();
  EXPECT_FLOAT_EQ(r.X, 500);
  EXPECT_FLOAT_EQ(r.Width, 500);
  EXPECT_FLOAT_EQ(r.Height, 500);
  // Straight ahead is the centre of the viewport, not of the screen: 500 + 500 / 2 = 750 across
  // and 500 / 2 = 250 up.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {750, 250, 10}, 1e-2f);
  Vector3 p{1, -2, 7};
  ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)), p, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  Camera* other = MakeCamera("Other");
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* first = MakeCamera("First");
  first->Object().SetTag("MainCamera");
  Camera* second = MakeCamera("Second");
  second->Object().SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), second);
  second->Object().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  // The list leaves out disabled cameras and those on inactive objects, but does not ask for the
  // tag, so the untagged one is what remains.
  EXPECT_EQ(Camera::AllCameras(), std::vector<Camera*>{other});
  world.Destroy(&other->Object());
  // Destroy takes effect as the frame runs, so the list is checked only afterwards. The other two
  // cameras still exist but stay unlisted.
  RunFrame();
  EXPECT_TRUE(Camera::AllCameras().empty());
  first->SetEnabled(true);
  EXPECT_EQ(Camera::Main(), first);
}

}  // namespace
