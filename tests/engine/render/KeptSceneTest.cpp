/*
 * Checks when the renderer may show the scene it drew last instead of drawing it again. The tests
 * render a frame, change something, render again, then compare pictures and read LastFrameStats,
 * which tells of the latest frame only and so must be read before the next one. The user interface
 * is laid over the kept scene, so moving it costs no scene drawing, while live particles and
 * changes to objects, cameras or lights do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/GfxScene.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/Layers.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using testing_support::RenderFixture;

// A plain quad over the scene that the test moves from frame to frame.
class MovingQuad : public engine::IUiLayer {
 public:
  int SortingOrder() const override { return 0; }
  // Reads X each time the list is built, so a test moves the quad just by assigning X before the
  // next frame.
  void BuildDrawList(engine::UiDrawList& out, int, int) override {
    const Vector2 corners[4] = {{X, 10}, {X + 40, 10}, {X + 40, 50}, {X, 50}};
    // Listed in the order of the corners; v runs against y, so the lower corners have v = 1.
    const Vector2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    out.AddQuad(nullptr, corners, uvs, Color{1, 1, 0, 1});
  }
  float X = 10;
};

// A lit board under a light: ground smaller than the view (the background shows around
// it), a red box and a green one.
class KeptScene : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself
    // when there is no renderer.
    if (!renderer) return;
    AddBox("Ground", {0, -0.5f, 0}, {5, 1, 5}, Color{0.8f, 0.8f, 0.8f, 1});
    red = AddBox("Red", {-1.5f, 0.5f, 1.5f}, {1, 1, 1}, Color{1, 0, 0, 1});
    green = AddBox("Green", {1.5f, 0.5f, -1.5f}, {1, 1, 1}, Color{0, 1, 0, 1});
    sun = world.CreateObject("Sun")->AddComponent<engine::Light>();
    sun->GetTransform().SetEulerAngles({60, 20, 0});
  }
  // What the tests change between frames; these stay null if SetUp stops early.
  engine::MeshRenderer* red = nullptr;
  engine::MeshRenderer* green = nullptr;
  engine::Light* sun = nullptr;
};

TEST_F(KeptScene, AStillFrameShowsTheLastDrawnSceneWithoutDrawingIt) {
  // Nothing is kept yet, so this frame has to draw; its picture is the reference for the still
  // ones.
  auto drawn = RenderFrame();
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(renderer->LastFrameStats().SceneDrawn);
  for (int frame = 0; frame < 3; ++frame) {
    auto kept = RenderFrame();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(renderer->LastFrameStats().SceneDrawn);
    EXPECT_EQ(renderer->LastFrameStats().DrawCalls, 0);
    EXPECT_EQ(renderer->LastFrameStats().MeshInstances, 3) << "the kept frame still shows them";
    EXPECT_TRUE(kept->Pixels() == drawn->Pixels()) << "frame " << frame;
  }
}

// Each change to what the cameras show draws the scene again, shows the change, and the
// frame after it is kept again and looks the same.
TEST_F(KeptScene, EveryChangeToWhatTheCamerasShowDrawsTheSceneAgain) {
  struct Row {
    std::string name;
    std::function<void()> change;
  };
  // The changes are run later, in this order, and none is undone, so each row starts from the
  // scene the rows before it left. Once green is gone and red is hidden, the later rows must show
  // on what remains, such as the ground and the background. A new row has to change something
  // still visible at its place in the list.
  const std::vector<Row> rows = {
      {"an object moves",
       [&] {
         red->GetTransform().SetPosition({0, 0.5f, 0});
       }},
      {"an object turns",
       [&] {
         green->GetTransform().SetEulerAngles({0, 30, 0});
       }},
      {"an object changes colour",
       [&] {
         green->SurfaceMaterial.BaseColor = {0, 0, 1, 1};
       }},
      {"an object is outlined", [&] { red->Outlined = true; }},
      {"an object goes", [&] { green->Object().SetActive(false); }},
      {"an object is on a layer the camera hides",
       [&] {
         red->Object().SetLayer(engine::Layers::UI);
         // Hiding takes both steps: the layer sets red apart, and the mask keeps every layer but
         // that one.
         camera->CullingMask = ~engine::Layers::Mask(engine::Layers::UI);
       }},
      {"the camera moves",
       [&] {
         camera->GetTransform().SetPosition({0.5f, 10, 0});
       }},
      {"the background changes",
       [&] {
         camera->BackgroundColor = {0.5f, 0, 0, 1};
       }},
      {"the camera's rectangle changes",
       [&] {
         // In shares of the screen: the left half at full height.
         camera->Rect = {0, 0, 0.5f, 1};
       }},
      {"the light turns",
       [&] {
         sun->GetTransform().SetEulerAngles({40, -30, 0});
       }},
      {"the light dims", [&] { sun->Intensity = 0.3f; }},
      {"the ambient light changes",
       [&] {
         renderer->AmbientColor = {0.1f, 0.1f, 0.1f, 1};
       }},
      {"shadows go softer", [&] { renderer->ShadowSoftness = 3.0f; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto before = RenderFrame();
    RenderFrame();
    // The scene must be at rest first, or the drawing checked below could be left over from an
    // earlier change and prove nothing about this one.
    ASSERT_FALSE(renderer->LastFrameStats().SceneDrawn);
    row.change();
    auto after = RenderFrame();
    ASSERT_TRUE(before && after);
    EXPECT_TRUE(renderer->LastFrameStats().SceneDrawn);
    // Drawing again is not enough: a renderer that drew with stale values would pass the check
    // above but fail here.
    EXPECT_FALSE(after->Pixels() == before->Pixels()) << "the change does not show";
    // A second frame with no change shows that the new picture, not the one from before the
    // change, is what was kept.
    auto kept = RenderFrame();
    ASSERT_TRUE(kept);
    EXPECT_FALSE(renderer->LastFrameStats().SceneDrawn);
    EXPECT_TRUE(kept->Pixels() == after->Pixels());
  }
}

TEST_F(KeptScene, TheUserInterfaceMovesOverAKeptSceneWithoutLeavingATrail) {
  MovingQuad quad;
  world.System<engine::GfxScene>().AddUiLayer(&quad);
  auto first = RenderFrame();
  // The quad goes from 10-50 to 200-240. The two places do not overlap, so x = 30 lies only in the
  // old one and x = 220 only in the new one.
  quad.X = 200;
  auto second = RenderFrame();
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(renderer->LastFrameStats().SceneDrawn);
  const Color yellow{1, 1, 0, 1};
  // The differences of the three channels are added up, so 0.02 allows about five steps of 255 in
  // all; alpha is ignored.
  auto same = [](Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.02f;
  };
  EXPECT_TRUE(same(At(*first, 30, 30), yellow));
  EXPECT_TRUE(same(At(*second, 220, 30), yellow));
  EXPECT_FALSE(same(At(*second, 30, 30), yellow)) << "the quad's old place still shows it";
  EXPECT_TRUE(same(At(*second, 30, 30), At(*first, 220, 30)))
      << "the scene shows where the quad was";
  // The layer was added by the address of a local, so it has to be taken out before the quad is
  // destroyed.
  world.System<engine::GfxScene>().RemoveUiLayer(&quad);
}

TEST_F(KeptScene, ParticlesDrawEveryFrameAndTheFrameAfterTheLastOneShowsThemGone) {
  // Taken before the burst exists, to compare with the scene once the particles are gone.
  auto still = RenderFrame();
  engine::SceneObject* o = world.CreateObject("Burst");
  o->GetTransform().SetPosition({0, 1, 0});
  auto* burst = o->AddComponent<engine::ParticleBurst>();
  burst->Count = 40;
  burst->Speed = 0.2f;
  burst->Lifetime = 0.2f;
  burst->Gravity = 0;
  burst->StartColor = Color{1, 1, 0, 1};
  burst->Play();
  RenderFrame();
  EXPECT_TRUE(renderer->LastFrameStats().SceneDrawn);
  RenderFrame();
  EXPECT_TRUE(renderer->LastFrameStats().SceneDrawn) << "live particles were kept still";
  // The limit of 60 frames makes a burst that never ends fail the check below instead of hanging
  // the test.
  for (int i = 0; i < 60 && burst->IsPlaying(); ++i) RenderFrame();
  ASSERT_FALSE(burst->IsPlaying());
  auto after = RenderFrame();
  ASSERT_TRUE(still && after);
  EXPECT_TRUE(after->Pixels() == still->Pixels()) << "a dead particle still shows";
}

// What the window is given to show is the frame the renderer reports, drawn or kept, UI
// included.
TEST_F(KeptScene, TheWindowIsGivenTheFrameAsDrawnAndAsKept) {
  MovingQuad quad;
  world.System<engine::GfxScene>().AddUiLayer(&quad);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // The quad starts at 10, 60, then 110, so showing an earlier finished frame again would be
    // caught even though the scene is kept.
    quad.X = 10.0f + 50.0f * static_cast<float>(frame);
    world.Step(1.0f / 60);
    EXPECT_EQ(renderer->LastFrameStats().SceneDrawn, frame == 0);
    const std::vector<uint8_t> shown = GetWindow().ReadDrawnFrame();
    auto image = ReadScreen();
    ASSERT_TRUE(image);
    std::vector<uint8_t> expected = image->Pixels();
    std::vector<uint8_t> got = shown;
    // Checked first so that a window of another size is reported as that, not as differing pixels.
    ASSERT_EQ(got.size(), expected.size());
    // The window may have no alpha of its own; the renderer's picture is opaque.
    for (size_t i = 3; i < got.size(); i += 4) got[i] = 255;
    EXPECT_TRUE(got == expected);
    // Comes after both reads, since swapping buffers can leave the drawn picture undefined.
    GetWindow().Present();
  }
  world.System<engine::GfxScene>().RemoveUiLayer(&quad);
}

}  // namespace
