/*
 * Checks small screen, camera, display and routine helpers by running them in a headless world and
 * comparing their results with worked numbers. A component test sets the screen size where it
 * matters, adds the component to a new object, then steps frames and reads back public state. The
 * routine tests start coroutines through an owner tied to the world's scheduler, so RunFrame is
 * what moves them forward. The list element test needs no world.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/routine/RoutineOwner.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "src/util/DebugView.h"
#include "src/util/FPSDisplay.h"
#include "src/util/ListPoolElement.h"
#include "src/util/PortraitCamera.h"
#include "src/util/RoutineExtensions.h"
#include "src/util/TransformScaler.h"
#include "src/util/UIRepeatRotation.h"
#include "tests/support/WorldFixture.h"

namespace {

class UtilComponentsTest : public testing_support::WorldFixture {};

TEST_F(UtilComponentsTest, TransformScalerShrinksOnTallScreens) {
  struct Row {
    const char* name;
    int width, height;
    float scale;
  };
  // The tall row has 2340 / 1080 = 2.17, above 1.9, so 2 becomes 1.86. The last row sits exactly
  // on 1.9 and pins the comparison as strict.
  const Row rows[] = {{"9:19.5", 1080, 2340, 2 * 0.93f},
                      {"9:16", 1080, 1920, 2},
                      {"exactly 1.9 stays", 1000, 1900, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    world.SetScreenSize(row.width, row.height);
    auto* o = world.CreateObject("panel");
    o->GetTransform().SetLocalScale(engine::Vector3(2));
    o->AddComponent<Game::TransformScaler>();
    RunFrame();
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, row.scale);
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().z, row.scale);
  }
}

TEST_F(UtilComponentsTest, PortraitCameraKeepsTheVisibleWidth) {
  struct Row {
    const char* name;
    int width, height;
    float size;
  };
  // For the tall row, 720 / (1080 / 2340) = 1560, and half of that over 100 gives 7.8.
  const Row rows[] = {{"9:19.5", 1080, 2340, 720 / (1080.0f / 2340.0f) * 0.5f / 100},
                      {"9:16 is left alone", 1080, 1920, 5},
                      {"wide is left alone", 1920, 1080, 5}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    world.SetScreenSize(row.width, row.height);
    auto* o = world.CreateObject("camera");
    auto* cam = o->AddComponent<engine::Camera>();
    cam->Orthographic = true;
    o->AddComponent<Game::PortraitCamera>();
    // No frame runs before this check, so the size has to be set by the time AddComponent returns.
    // That is also why the screen size is set first.
    EXPECT_FLOAT_EQ(cam->OrthographicSize, row.size);
  }
  world.SetScreenSize(1080, 2340);
  auto* o = world.CreateObject("camera");
  auto* cam = o->AddComponent<engine::Camera>();
  o->AddComponent<Game::PortraitCamera>();
  EXPECT_NEAR(cam->OrthographicSize, 7.8f, 1e-4f);
}

TEST_F(UtilComponentsTest, RepeatRotationSpinsEveryFrameUntilDestroyed) {
  auto* o = world.CreateObject("spinner");
  auto* spin = o->AddComponent<Game::UIRepeatRotation>();
  spin->_stepAngle = 5;
  RunFrame();
  EXPECT_NEAR(o->GetTransform().EulerAngles().z, 5, 1e-3f);
  RunFrames(3);
  // One frame gave 5 degrees, and three more add 15.
  EXPECT_NEAR(o->GetTransform().EulerAngles().z, 20, 1e-3f);
  EXPECT_EQ(spin->RunningRoutineCount(), 1u);
  world.Destroy(o);
  RunFrames(3);  // the routine ended with its component; the sanitizer build checks it
  EXPECT_EQ(world.Routines().ActiveCount(), 0u);
}

TEST_F(UtilComponentsTest, FpsDisplaySmoothsAndFormats) {
  world.SetScreenSize(1080, 2340);
  auto* o = world.CreateObject("fps");
  auto* fps = o->AddComponent<Game::FPSDisplay>();
  RunFrame();
  // Smoothing starts from zero and moves a tenth of the way towards the 1/60 s frame time on each
  // frame.
  EXPECT_FLOAT_EQ(fps->deltaTime, (1.0f / 60) * 0.1f);
  // After 400 frames the remaining gap is about 0.9^400 of the start, too small to affect the
  // rounded text.
  RunFrames(400);
  EXPECT_EQ(fps->Text(), "16.7 ms (60 fps)");
  EXPECT_EQ(fps->FontSize(), 58);
  EXPECT_EQ(fps->OverlayRect().Height, 46);
  EXPECT_EQ(fps->OverlayRect().Width, 1080);
}

class RoutineExtensionsTest : public testing_support::WorldFixture {
 protected:
  // As a member of the derived fixture, the owner is destroyed before the base fixture's members.
  engine::RoutineOwner owner{&world.Routines()};
};

// With zero frames the body never suspends, so the value is ready as soon as the routine is
// started.
engine::BasicRoutine<int> CountTo(int frames, int value) {
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  co_return value;
}

// Suspends once before throwing, so the exception arises while frames run, not inside the start
// call.
engine::BasicRoutine<int> Fails() {
  co_await engine::NextFrame();
  throw std::runtime_error("no answer");
}

TEST_F(RoutineExtensionsTest, KeepsTheValueTheRoutineProduced) {
  auto result = Velmoth::Util::RoutineExtensions::StartRoutineWithResult(owner, CountTo(2, 7));
  EXPECT_TRUE(result->routineHandle.IsRunning());
  EXPECT_EQ(result->Value(), 0);
  RunFrames(2);
  EXPECT_TRUE(result->routineHandle.IsDone());
  EXPECT_EQ(result->Value(), 7);
  auto at_once = Velmoth::Util::RoutineExtensions::StartRoutineWithResult(owner, CountTo(0, 3));
  EXPECT_EQ(at_once->Value(), 3);
}

TEST_F(RoutineExtensionsTest, ValueRethrowsTheRoutinesException) {
  auto result = Velmoth::Util::RoutineExtensions::StartRoutineWithResult(owner, Fails());
  RunFrames(2);
  EXPECT_TRUE(result->routineHandle.IsDone());
  EXPECT_TRUE(result->e);
  EXPECT_THROW(result->Value(), std::runtime_error);
}

TEST_F(RoutineExtensionsTest, StoppedRoutineLeavesTheDefault) {
  auto result = Velmoth::Util::RoutineExtensions::StartRoutineWithResult(owner, CountTo(5, 9));
  RunFrame();
  owner.StopAllRoutines();
  // Ten frames outlast the four still to wait, so a routine that survived the stop would have
  // stored 9.
  RunFrames(10);
  EXPECT_TRUE(result->routineHandle.IsDone());
  EXPECT_FALSE(result->e);
  EXPECT_EQ(result->Value(), 0);
}

TEST(ListPoolElementTest, CreateAndClear) {
  Game::ListPoolElement<int> element;
  element.Create({1, 2, 3});
  EXPECT_EQ(element.List.size(), 3u);
  element.Clear();
  EXPECT_TRUE(element.List.empty());
}

}  // namespace
