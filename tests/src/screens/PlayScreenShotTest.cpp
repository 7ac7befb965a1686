#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/gfx/Image.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/scene/Layers.h"
#include "src/gameplay/PlayAreaAnchors.h"
#include "src/screens/PlayUI.h"
#include "src/screens/UICombo.h"
#include "tests/src/flow/BoardSceneFixture.h"
#include "tests/src/screens/PlayScreenRig.h"
#include "tests/support/GlFixture.h"

namespace screens_test {
namespace {

// The board scene the play controller builds, with the first twelve catalogue models.
class PlayBoardScene : public flow_test::BoardSceneFixture {
 protected:
  PlayBoardScene() : BoardSceneFixture(gameplay_test::FirstTwelve) {}
};

// The play screen over the board, the holder and a few objects in a real (hidden) 540 x 960
// window: the board's walls and the holder placed from the screen's anchors as the play
// controller places them. Skipped where no OpenGL 3.3 context can be made. The picture
// goes to the test's temporary folder (or VELMOTH_SCREENSHOT_DIR).
class PlayScreenShotTest : public testing_support::GlFixture<PlayBoardScene> {
 protected:
  PlayScreenShotTest() {
    windowWidth = 540;
    windowHeight = 960;
  }
  void SetUp() override {
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    rig = std::make_unique<PlayScreenRig>(world);
    const int ui = engine::Layers::NameToLayer("UI");
    rig->camera->ClearFlags = engine::CameraClearFlags::Nothing;
    rig->camera->CullingMask = engine::Layers::Mask(ui);
    rig->camera->Depth = 10;
    camera->CullingMask = ~engine::Layers::Mask(ui);
    camera->BackgroundColor = {0.56f, 0.80f, 0.90f, 1};
    engine::SceneObject* sun = world.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({60, 20, 0});
    sun->AddComponent<engine::Light>();
    screen = rig->Show();
    ASSERT_NE(screen, nullptr);
  }

  Game::PlayAreaAnchors Anchors() const {
    Game::PlayAreaAnchors a;
    a.BlockUp = screen->ScreenPointOf(screen->BlockUp);
    a.BlockDown = screen->ScreenPointOf(screen->BlockDown);
    a.BlockLeft = screen->ScreenPointOf(screen->BlockLeft);
    a.BlockRight = screen->ScreenPointOf(screen->BlockRight);
    a.BlockHolder = screen->ScreenPointOf(screen->BlockHolder);
    return a;
  }
  engine::RectTransform* Rect(const char* path) const {
    engine::Transform* t = screen->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->Object().GetComponent<engine::RectTransform>() : nullptr;
  }
  // The rectangle's screen extent: min and max corners in pixels.
  std::pair<engine::Vector2, engine::Vector2> ScreenBox(engine::RectTransform* r) const {
    engine::Vector3 c[4];
    r->GetWorldCorners(c);
    engine::Canvas* canvas = r->GetCanvas()->RootCanvas();
    engine::Vector2 lo = canvas->WorldToScreen(c[0]), hi = canvas->WorldToScreen(c[2]);
    return {lo, hi};
  }

  std::unique_ptr<PlayScreenRig> rig;
  Game::PlayUI* screen = nullptr;
};

TEST_F(PlayScreenShotTest, PlayScreenFramesTheBoardAndTheHolderSitsInItsBar) {
  rig->profile->SetCurrentLevel(7);
  rig->profile->SetIntroduceBooster(Game::ResourceID::Hint);
  rig->profile->SetIntroduceBooster(Game::ResourceID::Time);
  rig->profile->SetCountBooster(Game::ResourceID::Hint, 3);
  screen->LoadLevel(7);
  screen->UpdateDuration(75);
  screen->SetStars(12);
  screen->ComboUI->SetCombo(2);
  screen->ComboUI->SetDuration(3, 5);
  RunFrames(20);  // past the fade-in

  const Game::PlayAreaAnchors anchors = Anchors();
  board->Setup(&control, anchors);
  holder->Setup(&control, anchors.BlockHolder);
  const std::vector<std::string> ids = {"[1]001", "[1]002", "[1]003", "[1]004",
                                        "[1]005", "[1]006", "[1]007", "[1]008"};
  std::vector<Game::GObject*> placed = PlaceLevel(ids);
  auto& physics = world.System<engine::PhysicsWorld>();
  ASSERT_TRUE(host.RunUntil([&] { return physics.AwakeBodyCount() == 0; }, 900));
  // Two picks of one kind and one of another: the holder shows three objects.
  control.SelectObject3D(placed[0]);
  control.SelectObject3D(placed[1]);
  control.SelectObject3D(placed[3]);
  ASSERT_TRUE(host.RunUntil([&] { return control.Idle(); }, 600));
  RunFrames(5);

  auto picture = RenderFrame();
  ASSERT_NE(picture, nullptr);
  const std::string path = SaveScreenshot(*picture, "velmoth_play_screen");
  std::printf("play screen picture: %s\n", path.c_str());

  // Every slot of the holder lies inside the holder bar's frame.
  auto [barLo, barHi] = ScreenBox(Rect("Footer/HolderBar"));
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    const engine::Vector2 s = Screen(holder->GetSlotPosition(i));
    EXPECT_GT(s.x, barLo.x);
    EXPECT_LT(s.x, barHi.x);
    EXPECT_GT(s.y, barLo.y);
    EXPECT_LT(s.y, barHi.y);
  }
  // Objects left on the board lie between the walls, below the top bar and above the bar.
  auto [topLo, topHi] = ScreenBox(Rect("TopBar"));
  for (Game::GObject* o : board->Objects()) {
    const engine::Vector2 s = Screen(o->GetTransform().Position());
    EXPECT_LT(s.y, topLo.y);
    EXPECT_GT(s.y, barHi.y);
    EXPECT_GT(s.x, 0);
    EXPECT_LT(s.x, 540);
  }
  // The bars are drawn in their colour and the board shows through between them.
  const engine::Color top = At(*picture, 270, 955);
  EXPECT_GT(top.b, top.g) << "the top bar's purple";
  // Between the bars, the board's background shows wherever no object lies: a good share
  // of the area, whatever the pile's random layout.
  int background = 0, sampled = 0;
  for (int y = 300; y <= 780; y += 8) {
    for (int x = 20; x <= 520; x += 8) {
      ++sampled;
      if (std::fabs(At(*picture, static_cast<float>(x), static_cast<float>(y)).r - 0.56f) < 0.05f)
        ++background;
    }
  }
  EXPECT_GT(background * 4, sampled) << "the board's background between the walls";
}

}  // namespace
}  // namespace screens_test
