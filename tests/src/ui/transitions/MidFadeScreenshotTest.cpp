#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/gfx/Image.h"
#include "engine/models/Geometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Layers.h"
#include "src/flow/FirstScene.h"
#include "src/flow/FlowComponents.h"
#include "src/flow/LevelPlayFlow.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GameplayController.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/transitions/TransitionComponents.h"
#include "src/ui/transitions/TransitionFade.h"
#include "src/util/TweenFunc.h"
#include "tests/src/ui/UIFixture.h"
#include "tests/support/GlFixture.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedBoosterOffer.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace {

// The sample screen over a small lit 3D scene in a real (hidden) window, photographed
// before a fade and halfway through its cover. Skipped where no OpenGL 3.3 context can be
// made. The pictures go to the test's temporary folder (or VELMOTH_SCREENSHOT_DIR).
class MidFadeScreenshotTest : public testing_support::GlFixture<ui_test::UIFixture> {
 protected:
  MidFadeScreenshotTest() {
    windowWidth = 540;
    windowHeight = 960;
  }
  void SetUp() override {
    Velmoth::Common::UI::RegisterTransitionComponents();
    GlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The UI camera draws the UI layer only, over the 3D picture.
    camera->ClearFlags = engine::CameraClearFlags::Nothing;
    camera->CullingMask = engine::Layers::Mask(engine::Layers::NameToLayer("UI"));
    camera->Depth = 10;
  }
  // A floor, a few coloured blocks and a light, seen from above at an angle.
  void BuildScene() {
    engine::SceneObject* cam = world.CreateObject("MainCamera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 12, -6});
    cam->GetTransform().SetEulerAngles({62, 0, 0});
    auto* c = cam->AddComponent<engine::Camera>();
    c->FieldOfView = 45;
    c->BackgroundColor = {0.55f, 0.75f, 0.95f, 1};
    c->CullingMask = ~engine::Layers::Mask(engine::Layers::NameToLayer("UI"));

    engine::SceneObject* sun = world.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({50, 30, 0});
    sun->AddComponent<engine::Light>();

    auto box = std::make_shared<engine::Mesh>(engine::geometry::Box({1, 1, 1}));
    box->RecalculateBounds();
    auto add = [&](const char* name, engine::Vector3 at, engine::Vector3 size,
                   engine::Color color) {
      engine::SceneObject* o = world.CreateObject(name);
      o->GetTransform().SetPosition(at);
      o->GetTransform().SetLocalScale(size);
      auto* r = o->AddComponent<engine::MeshRenderer>();
      r->SetMesh(box);
      r->SurfaceMaterial.BaseColor = color;
    };
    add("Floor", {0, -0.5f, 0}, {8, 1, 10}, {0.85f, 0.8f, 0.7f, 1});
    const engine::Color colors[] = {{0.9f, 0.2f, 0.2f, 1},
                                    {0.2f, 0.7f, 0.3f, 1},
                                    {0.2f, 0.4f, 0.9f, 1},
                                    {0.95f, 0.8f, 0.1f, 1}};
    for (int i = 0; i < 8; ++i)
      add("Block", {-3.0f + (i % 4) * 2.0f, 0.5f, -2.5f + (i / 4) * 4.0f}, {1.2f, 1, 1.2f},
          colors[i % 4]);
  }

  // The game's first scene with level 2's pile at rest on the board, under the play
  // screen: the screen manager and the director are the scene's own. Play is paused once
  // the level is in, so no countdown, hint or highlight changes the picture meanwhile.
  void BuildGameScene() {
    engine::Resources::SetRoot(std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets");
    Game::RegisterFlowComponents();
    // The fixture's own UI camera would draw the UI a second time.
    camera->SetEnabled(false);
    auto loaded = Game::FirstScene::Load(world);
    ASSERT_TRUE(loaded) << loaded.ErrorMessage();
    Game::LevelPlayFlow::Options options;
    options.PrefsFile = assets / "prefs.sqlite";
    flow = std::make_unique<Game::LevelPlayFlow>(
        world, *loaded, Game::LevelPlayFlow::Services{&ads, &events, &offer}, options);
    ASSERT_TRUE(flow->Start());
    ASSERT_TRUE(flow->Play(2));
    RunFrames(30);
    flow->Controller()->PauseGame();
    manager = loaded->Manager;
    director = loaded->Director;
    auto& physics = world.System<engine::PhysicsWorld>();
    ASSERT_TRUE(host.RunUntil([&] { return physics.AwakeBodyCount() == 0; }, 900));
    ASSERT_EQ(flow->Controller()->Board()->Objects().size(), 12u);
  }

  // Shows the sample screen, photographs it before a fade and halfway through its cover,
  // and checks that the cover dims the whole picture evenly and leaves it as it was.
  void PhotographMidFade(const std::string& name);

  static float Luminance(engine::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
  static float MeanLuminance(const engine::Image& image) {
    double sum = 0;
    for (int y = 0; y < image.Height(); y += 4)
      for (int x = 0; x < image.Width(); x += 4) sum += Luminance(image.GetPixel(x, y));
    return static_cast<float>(sum / ((image.Height() / 4) * (image.Width() / 4)));
  }

  Velmoth::Common::SceneDirector* director = nullptr;
  testing_support::ScriptedAdPlacements ads;
  testing_support::ScriptedGameplayEvents events;
  testing_support::ScriptedBoosterOffer offer;
  std::unique_ptr<Game::LevelPlayFlow> flow;
};

void MidFadeScreenshotTest::PhotographMidFade(const std::string& name) {
  if (!manager) MakeManager();
  auto* screen = manager->ShowUIOnTop<Velmoth::Common::UI::UIController>("SampleScreen");
  ASSERT_NE(screen, nullptr);
  if (!director)
    director = world.CreateObject("SceneDirector")->AddComponent<Velmoth::Common::SceneDirector>();
  RunFrames(30);  // past the screen's 0.25 s "Show" animation
  auto before = ReadScreen();
  ASSERT_NE(before, nullptr);
  SaveScreenshot(*before, name + "_before_fade");

  auto fade = std::make_shared<Velmoth::Common::TransitionFade>();
  fade->duration = 0.667f;
  fade->tweenOut = Velmoth::Common::Utils::TweenFunc::TweenType::Sine_EaseOut;
  fade->tweenIn = Velmoth::Common::Utils::TweenFunc::TweenType::Sine_EaseInOut;
  director->Transition(fade);
  for (int i = 0; i < 60 && fade->Alpha() < 0.5f; ++i) RunFrame();
  const float alpha = fade->Alpha();
  ASSERT_GE(alpha, 0.5f);
  ASSERT_LT(alpha, 0.9f);  // still part-way: the picture shows through
  auto mid = ReadScreen();
  ASSERT_NE(mid, nullptr);
  const std::string path = SaveScreenshot(*mid, name + "_mid_fade");
  std::printf("mid-fade picture (cover alpha %.2f): %s\n", alpha, path.c_str());

  // The whole picture darkens by about the cover's alpha, and is not yet black.
  const float b = MeanLuminance(*before), m = MeanLuminance(*mid);
  EXPECT_GT(b, 0.15f) << "the picture before the fade should show the scene and the screen";
  EXPECT_LT(m, b * (1 - alpha) + 0.08f);
  EXPECT_GT(m, b * (1 - alpha) - 0.08f);
  // Point by point as well: the cream panel, its orange header and the green button.
  struct Spot {
    const char* name;
    float x, y;  // screen pixels from the bottom-left, for a 540 x 960 window
  };
  const Spot spots[] = {{"panel", 270, 560}, {"header", 100, 680}, {"button", 150, 350}};
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.name);
    const engine::Color was = At(*before, s.x, s.y);
    const engine::Color now = At(*mid, s.x, s.y);
    ASSERT_GT(Luminance(was), 0.2f);
    EXPECT_NEAR(Luminance(now) / Luminance(was), 1 - alpha, 0.12f);
  }

  // The fade runs on to the end and leaves the picture as it was.
  for (int i = 0; i < 120 && director->IsRunningTransition(); ++i) RunFrame();
  EXPECT_FALSE(director->IsRunningTransition());
  RunFrame();
  auto after = ReadScreen();
  ASSERT_NE(after, nullptr);
  EXPECT_NEAR(MeanLuminance(*after), b, 0.02f);
}

TEST_F(MidFadeScreenshotTest, TheSampleScreenDimsEvenlyHalfwayThroughTheFadeCover) {
  BuildScene();
  PhotographMidFade("velmoth_sample_screen");
}

TEST_F(MidFadeScreenshotTest, OverTheGamesFirstSceneTheSampleScreenDimsEvenlyToo) {
  BuildGameScene();
  if (HasFatalFailure()) return;
  PhotographMidFade("velmoth_sample_screen_over_level");
}

}  // namespace
