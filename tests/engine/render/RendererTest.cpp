#include <gtest/gtest.h>

#include <algorithm>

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

// Draws fixed quads: a solid one and a two-colour texture (top half red, bottom half blue),
// optionally clipped.
class TestLayer : public engine::IUiLayer {
 public:
  int SortingOrder() const override { return 0; }
  void BuildDrawList(engine::UiDrawList& out, int, int) override {
    for (const auto& q : Quads) {
      const Vector2 corners[4] = {
          {q.X, q.Y}, {q.X + q.W, q.Y}, {q.X + q.W, q.Y + q.H}, {q.X, q.Y + q.H}};
      const Vector2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
      engine::UiDrawCommand clip;
      clip.HasClip = q.Clipped;
      clip.ClipX = q.ClipX;
      clip.ClipY = q.ClipY;
      clip.ClipWidth = q.ClipW;
      clip.ClipHeight = q.ClipH;
      out.AddQuad(q.Texture, corners, uvs, q.Tint, &clip);
    }
  }
  struct Quad {
    float X, Y, W, H;
    Color Tint;
    std::shared_ptr<engine::Image> Texture;
    bool Clipped = false;
    float ClipX = 0, ClipY = 0, ClipW = 0, ClipH = 0;
  };
  std::vector<Quad> Quads;
};

std::shared_ptr<engine::Image> TopRedBottomBlue() {
  auto image = engine::Image::Create(4, 4, Color{0, 0, 1, 1});
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) image->SetPixel(x, y, Color{1, 0, 0, 1});
  image->LinearFilter = false;
  return image;
}

TEST_F(RenderFixture, SceneShowsEachObjectInItsColourWhereTheCameraSeesIt) {
  AddBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, Color{0.8f, 0.8f, 0.8f, 1});
  AddBox("Red", {-1.5f, 0.5f, 1.5f}, {1, 1, 1}, Color{1, 0, 0, 1});
  AddBox("Green", {1.5f, 0.5f, -1.5f}, {1, 1, 1}, Color{0, 1, 0, 1});
  auto image = RenderFrame();
  ASSERT_TRUE(image);

  EXPECT_TRUE(IsMostly(AtWorld(*image, {-1.5f, 1, 1.5f}), 'r'));
  EXPECT_TRUE(IsMostly(AtWorld(*image, {1.5f, 1, -1.5f}), 'g'));
  // Red is at +Z, which is up on this camera's screen: the upper half holds it.
  Vector3 red = camera->WorldToScreenPoint({-1.5f, 1, 1.5f});
  EXPECT_GT(red.y, image->Height() / 2.0f);
  Color ground = AtWorld(*image, {0, 0, 0});
  EXPECT_GT(ground.r, 0.3f);
  EXPECT_NEAR(ground.r, ground.g, 0.05f);
  EXPECT_NEAR(ground.r, ground.b, 0.08f);
  EXPECT_LE(renderer->LastFrameStats().DrawCalls, 2);  // shadow + lit, one mesh
}

TEST_F(RenderFixture, CameraBackgroundShowsWhereNothingIsDrawn) {
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  for (auto p : {Vector2{2, 2}, Vector2{135, 240}, Vector2{268, 478}}) {
    Color c = At(*image, p.x, p.y);
    EXPECT_NEAR(c.b, 0.5f, 0.02f);
    EXPECT_LT(c.r + c.g, 0.02f);
  }
}

TEST_F(RenderFixture, SoftShadowDarkensTheGroundAwayFromTheLight) {
  AddBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, Color{0.8f, 0.8f, 0.8f, 1});
  AddBox("Floating", {0, 1.5f, 0}, {1, 1, 1}, Color{1, 1, 1, 1});
  engine::SceneObject* sun = world.CreateObject("Sun");
  // Travels down and towards +Z at 45 degrees: the shadow falls 1.5 units towards +Z.
  sun->GetTransform().SetEulerAngles({45, 0, 0});
  sun->AddComponent<engine::Light>()->ShadowStrength = 1.0f;
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  Color shadowed = AtWorld(*image, {0, 0, 1.5f});
  Color lit = AtWorld(*image, {0, 0, -2.5f});
  EXPECT_LT(shadowed.r, lit.r * 0.8f) << shadowed.r << " vs " << lit.r;
}

TEST_F(RenderFixture, CanvasIsDrawnAboveTheSceneWithTexturesAndClips) {
  AddBox("Red", {0, 0.5f, 0}, {3, 1, 3}, Color{1, 0, 0, 1});
  TestLayer layer;
  Vector3 s = camera->WorldToScreenPoint({0, 1, 0});
  // A green square over the red box, a textured square at the bottom left, and a wide
  // yellow bar clipped to its left half.
  layer.Quads.push_back({s.x - 10, s.y - 10, 20, 20, Color{0, 1, 0, 1}});
  layer.Quads.push_back({10, 10, 40, 40, Color::White(), TopRedBottomBlue()});
  layer.Quads.push_back({0, 400, 270, 30, Color{1, 1, 0, 1}, nullptr, true, 0, 400, 135, 30});
  world.System<engine::GfxScene>().AddUiLayer(&layer);
  auto image = RenderFrame();
  world.System<engine::GfxScene>().RemoveUiLayer(&layer);
  ASSERT_TRUE(image);

  EXPECT_TRUE(IsMostly(At(*image, s.x, s.y), 'g'));
  EXPECT_TRUE(IsMostly(At(*image, s.x + 25, s.y), 'r'));  // the box around the square
  EXPECT_TRUE(IsMostly(At(*image, 30, 45), 'r'));         // the texture's top row is on top
  EXPECT_TRUE(IsMostly(At(*image, 30, 15), 'b'));
  Color clipped = At(*image, 60, 415);
  EXPECT_GT(clipped.r, 0.9f);
  EXPECT_GT(clipped.g, 0.9f);
  Color outside = At(*image, 200, 415);
  EXPECT_LT(outside.g, 0.1f);  // background blue, not the bar
}

TEST_F(RenderFixture, OverlayCoversSceneAndCanvas) {
  AddBox("Red", {0, 0.5f, 0}, {3, 1, 3}, Color{1, 0, 0, 1});
  TestLayer layer;
  layer.Quads.push_back({0, 0, 270, 100, Color{0, 1, 0, 1}});
  auto& gfx = world.System<engine::GfxScene>();
  gfx.AddUiLayer(&layer);

  struct Row {
    const char* name;
    std::shared_ptr<engine::Image> texture;
  };
  const Row rows[] = {{"colour", nullptr}, {"texture", TopRedBottomBlue()}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    gfx.Overlay.Visible = true;
    gfx.Overlay.Tint = row.texture ? Color::White() : Color{1, 0, 1, 1};
    gfx.Overlay.Texture = row.texture;
    auto image = RenderFrame();
    ASSERT_TRUE(image);
    for (float y : {5.0f, 50.0f, 200.0f, 280.0f, 470.0f}) {
      Color c = At(*image, 135, y);
      if (!row.texture) {
        EXPECT_GT(c.r, 0.95f);
        EXPECT_LT(c.g, 0.05f);
        EXPECT_GT(c.b, 0.95f);
      } else {
        EXPECT_TRUE(IsMostly(c, y > 240 ? 'r' : 'b')) << "y " << y;
      }
    }
  }
  gfx.RemoveUiLayer(&layer);
}

TEST_F(RenderFixture, OutlineRingsTheSilhouetteInItsColour) {
  AddBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, Color{0.5f, 0.5f, 0.5f, 1});
  auto* box = AddBox("Picked", {0, 0.5f, 0}, {2, 1, 2}, Color{1, 0, 0, 1});
  box->Outlined = true;
  box->OutlineColor = Color{0, 1, 1, 1};
  box->OutlineWidth = 6;
  auto image = RenderFrame();
  ASSERT_TRUE(image);

  Vector3 c = camera->WorldToScreenPoint({0, 1, 0});
  Vector3 edge = camera->WorldToScreenPoint({1, 1, 0});
  Vector3 top = camera->WorldToScreenPoint({0, 1, 1});
  float rightEdge = edge.x, topEdge = top.y;
  auto cyan = [](Color p) { return p.g > 0.8f && p.b > 0.8f && p.r < 0.2f; };
  EXPECT_TRUE(IsMostly(At(*image, c.x, c.y), 'r'));           // inside stays lit
  EXPECT_TRUE(cyan(At(*image, rightEdge + 3, c.y)));          // right of it
  EXPECT_TRUE(cyan(At(*image, c.x, topEdge + 3)));            // above it
  EXPECT_TRUE(cyan(At(*image, rightEdge + 2, topEdge + 2)));  // at the corner
  EXPECT_FALSE(cyan(At(*image, rightEdge + 14, c.y)));        // not beyond
  box->Outlined = false;
  image = RenderFrame();
  EXPECT_FALSE(cyan(At(*image, rightEdge + 3, c.y)));
}

TEST_F(RenderFixture, CamerasDrawInDepthOrderWithTheirMasksAndClearFlags) {
  auto* box = AddBox("Idle", {0, 0.5f, 0}, {8, 1, 8}, Color{1, 0, 0, 1});
  box->Object().SetLayer(engine::Layers::IdleObject);
  engine::SceneObject* second = world.CreateObject("Overlay camera");
  second->GetTransform().SetPosition({0, 10, 0});
  second->GetTransform().SetEulerAngles({90, 0, 0});
  auto* cam2 = second->AddComponent<engine::Camera>();
  cam2->FieldOfView = 40;
  cam2->Depth = 5;
  cam2->Rect = {0.5f, 0, 0.5f, 1};
  cam2->BackgroundColor = {0, 0.6f, 0, 1};
  cam2->CullingMask = engine::Layers::Mask(engine::Layers::Default);
  // Made after the second camera but drawn first (lower depth): the second's right half
  // must cover it.
  camera->Depth = -1;

  auto image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_TRUE(IsMostly(At(*image, 100, 240), 'r'));  // left half: the main camera
  EXPECT_TRUE(IsMostly(At(*image, 200, 240), 'g'));  // right half: mask hides the box
  EXPECT_EQ(renderer->LastFrameStats().Cameras, 2);

  cam2->ClearFlags = engine::CameraClearFlags::Depth;
  cam2->CullingMask = engine::Layers::All;
  image = RenderFrame();
  EXPECT_TRUE(IsMostly(At(*image, 200, 240), 'r'));  // no clear: the box shows through
}

TEST_F(RenderFixture, CapturesHoldTheSceneWithOrWithoutTheCanvas) {
  AddBox("Red", {0, 0.5f, 2}, {3, 1, 1}, Color{1, 0, 0, 1});
  TestLayer layer;
  layer.Quads.push_back({0, 0, 270, 60, Color{0, 1, 0, 1}});
  auto& gfx = world.System<engine::GfxScene>();
  gfx.AddUiLayer(&layer);
  gfx.Overlay.Visible = true;
  gfx.Overlay.Tint = Color{1, 1, 1, 0.5f};
  std::shared_ptr<engine::Image> withUi, sceneOnly;
  gfx.RequestCapture([&](std::shared_ptr<engine::Image> i) { withUi = std::move(i); }, true);
  gfx.RequestCapture([&](std::shared_ptr<engine::Image> i) { sceneOnly = std::move(i); }, false);
  host.RunFrame();
  gfx.RemoveUiLayer(&layer);
  ASSERT_TRUE(withUi && sceneOnly);
  ASSERT_EQ(withUi->Width(), 270);
  ASSERT_EQ(withUi->Height(), 480);
  EXPECT_TRUE(IsMostly(At(*withUi, 135, 30), 'g'));
  EXPECT_TRUE(IsMostly(At(*sceneOnly, 135, 30), 'b'));
  // Captures stop below the overlay, and keep the picture upright.
  Vector3 red = camera->WorldToScreenPoint({0, 1, 2});
  EXPECT_GT(red.y, 240);
  EXPECT_TRUE(IsMostly(At(*sceneOnly, red.x, red.y), 'r'));
  EXPECT_TRUE(IsMostly(At(*withUi, red.x, red.y), 'r'));
}

TEST_F(RenderFixture, ParticleBurstShowsItsColourWhileItLives) {
  engine::SceneObject* o = world.CreateObject("Burst");
  o->GetTransform().SetPosition({0, 1, 0});
  auto* burst = o->AddComponent<engine::ParticleBurst>();
  burst->Count = 60;
  burst->Speed = 0.2f;
  burst->Size = 1.0f;
  burst->Lifetime = 0.5f;
  burst->Gravity = 0;
  burst->StartColor = Color{1, 1, 0, 1};
  burst->Play();
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  Color c = AtWorld(*image, {0, 1, 0});
  EXPECT_GT(c.r, 0.6f);
  EXPECT_GT(c.g, 0.6f);
  host.RunSeconds(0.6f);
  EXPECT_FALSE(burst->IsPlaying());
  image = renderer->ReadScreen();
  c = AtWorld(*image, {0, 1, 0});
  EXPECT_LT(c.r, 0.1f);
}

TEST_F(RenderFixture, ManyObjectsShareFewDrawCalls) {
  auto sphere = std::make_shared<engine::Mesh>(engine::geometry::RoundedBox({1, 1, 1}, 0.3f, 3));
  sphere->RecalculateBounds();
  for (int i = 0; i < 200; ++i) {
    auto* r = AddBox("B" + std::to_string(i), {(i % 20) * 0.3f - 3, 0.2f, (i / 20) * 0.5f - 2.5f},
                     {0.2f, 0.2f, 0.2f}, Color{0.3f, 0.6f, 0.9f, 1});
    if (i % 2) r->SetMesh(sphere);
    r->Outlined = i == 7;
  }
  RenderFrame();
  // shadow + lit for each of two meshes, plus the outline's two passes
  EXPECT_LE(renderer->LastFrameStats().DrawCalls, 6);
  EXPECT_EQ(renderer->LastFrameStats().MeshInstances, 200);
}

}  // namespace

// Forty distinct meshes on a 5 x 8 grid, red and green in turn; some on a layer the camera
// hides. Every pass draws its share in one call, whatever the number of meshes, and each
// object still shows in its own colour at its own place.
class ManyMeshes : public RenderFixture {
 protected:
  static constexpr int Kinds = 40;
  static Vector3 Cell(int i) { return {(i % 5) * 0.7f - 1.4f, 0.2f, (i / 5) * 0.8f - 2.8f}; }
  static bool IsRed(int i) { return (i + i / 5) % 2 == 0; }

  void AddAll() {
    for (int i = 0; i < Kinds; ++i) {
      float k = static_cast<float>(i) / Kinds;
      auto mesh = std::make_shared<engine::Mesh>(
          i % 2 ? engine::geometry::RoundedBox({0.4f, 0.3f + 0.1f * k, 0.4f}, 0.05f + 0.05f * k, 2)
                : engine::geometry::Box({0.45f - 0.1f * k, 0.3f, 0.4f}));
      mesh->RecalculateBounds();
      auto* r = AddBox("Kind" + std::to_string(i), Cell(i), {1, 1, 1},
                       IsRed(i) ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
      r->SetMesh(mesh);
      objects.push_back(r);
    }
  }
  void ExpectEachInItsColour(const engine::Image& image, int hiddenFrom = Kinds) {
    for (int i = 0; i < Kinds; ++i) {
      SCOPED_TRACE("object " + std::to_string(i));
      Color c = AtWorld(image, objects[i]->GetTransform().Position() + Vector3(0, 0.2f, 0));
      if (i >= hiddenFrom && (i - hiddenFrom) % 3 == 0)
        EXPECT_TRUE(IsMostly(c, 'b')) << "hidden object drawn";
      else
        EXPECT_TRUE(IsMostly(c, IsRed(i) ? 'r' : 'g'));
    }
  }
  std::vector<engine::MeshRenderer*> objects;
};

TEST_F(ManyMeshes, EachPassIsOneDrawWhateverTheNumberOfMeshes) {
  AddAll();
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  ExpectEachInItsColour(*image);
  // The shadow map and the lit pass.
  EXPECT_LE(renderer->LastFrameStats().DrawCalls, 2);
  EXPECT_EQ(renderer->LastFrameStats().MeshInstances, Kinds);
}

TEST_F(ManyMeshes, OnlyObjectsThatMoveAreRebuiltAndTheyShowWhereTheyMovedTo) {
  AddAll();
  RenderFrame();
  RenderFrame();
  EXPECT_EQ(renderer->LastFrameStats().UpdatedObjects, 0) << "a still scene re-baked objects";

  // Object 7 (red) swaps with the empty space beside the grid; object 13 turns red.
  const Vector3 from = objects[7]->GetTransform().Position();
  objects[7]->GetTransform().SetPosition({1.75f, 0.2f, 0});
  objects[13]->SurfaceMaterial.BaseColor = Color{1, 0, 0, 1};
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_EQ(renderer->LastFrameStats().UpdatedObjects, 2);
  EXPECT_TRUE(IsMostly(AtWorld(*image, {1.75f, 0.4f, 0}), 'r'));
  EXPECT_TRUE(IsMostly(AtWorld(*image, from + Vector3(0, 0.2f, 0)), 'b')) << "left a copy behind";
  EXPECT_TRUE(IsMostly(AtWorld(*image, objects[13]->GetTransform().Position()), 'r'));

  // An object leaving rebuilds the batch; the rest stay where and as they were.
  objects[7]->Object().SetActive(false);
  objects[13]->SurfaceMaterial.BaseColor = Color{0, 1, 0, 1};
  objects.erase(objects.begin() + 7);
  image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_TRUE(IsMostly(AtWorld(*image, {1.75f, 0.4f, 0}), 'b'));
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE("object " + objects[i]->Object().Name());
    int kind = std::stoi(objects[i]->Object().Name().substr(4));
    Color c = AtWorld(*image, objects[i]->GetTransform().Position() + Vector3(0, 0.2f, 0));
    EXPECT_TRUE(IsMostly(c, IsRed(kind) ? 'r' : 'g'));
  }
}

TEST_F(ManyMeshes, ObjectsOnLayersTheCameraHidesAreLeftOutOfTheSameDraw) {
  AddAll();
  // Scattered hidden objects split the batch into many ranges of one multi-draw.
  for (int i = 20; i < Kinds; i += 3) objects[i]->Object().SetLayer(engine::Layers::UI);
  camera->CullingMask = ~engine::Layers::Mask(engine::Layers::UI);
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  ExpectEachInItsColour(*image, 20);
  EXPECT_LE(renderer->LastFrameStats().DrawCalls, 2);
}

// A floating box over a grey ground, lit from straight above so its shadow falls right
// under it.
class ShadowMap : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (!renderer) return;
    AddBox("Ground", {0, -0.5f, 0}, {20, 1, 20}, Color{0.8f, 0.8f, 0.8f, 1});
    box = AddBox("Floating", {0, 1.5f, 0}, {1, 1, 1}, Color{1, 1, 1, 1});
    engine::SceneObject* sun = world.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({90, 0, 0});
    sun->AddComponent<engine::Light>()->ShadowStrength = 1.0f;
  }
  // Ground under the given point is darker than open ground far from everything.
  bool Shadowed(const engine::Image& image, Vector3 at) const {
    return AtWorld(image, at).r < AtWorld(image, {-3.5f, 0, -3.5f}).r * 0.8f;
  }
  engine::MeshRenderer* box = nullptr;
};

TEST_F(ShadowMap, IsDrawnAgainOnlyWhenACasterMovesAndFollowsIt) {
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_TRUE(renderer->LastFrameStats().ShadowMapDrawn);
  image = RenderFrame();
  EXPECT_FALSE(renderer->LastFrameStats().ShadowMapDrawn) << "a still scene redrew the map";
  EXPECT_FALSE(renderer->LastFrameStats().SceneDrawn) << "a still scene was drawn again";
  EXPECT_EQ(renderer->LastFrameStats().DrawCalls, 0);

  // A new colour casts the same shadow: the scene is drawn again, the map kept.
  box->SurfaceMaterial.BaseColor = Color{1, 0, 0, 1};
  RenderFrame();
  EXPECT_FALSE(renderer->LastFrameStats().ShadowMapDrawn);
  EXPECT_TRUE(renderer->LastFrameStats().SceneDrawn);
  // The lit pass draws once for each part of the scene drawn again.
  const int stillDraws =
      renderer->LastFrameStats().DrawCalls / std::max(renderer->LastFrameStats().Regions, 1);

  box->GetTransform().SetPosition({2, 1.5f, 0});
  image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_TRUE(renderer->LastFrameStats().ShadowMapDrawn);
  EXPECT_EQ(renderer->LastFrameStats().DrawCalls,
            stillDraws * std::max(renderer->LastFrameStats().Regions, 1) +
                std::max(renderer->LastFrameStats().ShadowRegions, 1))
      << "the shadow pass is one draw for each part of the map drawn again";
  // The camera looks straight down too, so the box hides its own shadow: the old place
  // is open ground again, and the kept map from the next still frame shows the same.
  EXPECT_FALSE(Shadowed(*image, {0, 0, 0}));
  image = RenderFrame();
  EXPECT_FALSE(renderer->LastFrameStats().ShadowMapDrawn);
  EXPECT_FALSE(Shadowed(*image, {0, 0, 0}));

  // The light turning redraws the map: the shadow slides out from under the box.
  world.Find("Sun")->GetTransform().SetEulerAngles({45, 0, 0});
  image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_TRUE(renderer->LastFrameStats().ShadowMapDrawn);
  EXPECT_TRUE(Shadowed(*image, {2, 0, 1.5f}));
}

TEST_F(ShadowMap, ShadowMeshCastsInsteadOfTheMesh) {
  // The stand-in sits two units to the side of what is drawn, so the shadow shows which
  // one cast it.
  auto standIn = std::make_shared<engine::Mesh>(engine::geometry::Box({1, 1, 1}));
  for (auto& v : standIn->Vertices) v.Position.x += 2;
  standIn->RecalculateBounds();
  box->SetShadowMesh(standIn);
  auto image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_TRUE(Shadowed(*image, {2, 0, 0}));

  // A broken stand-in falls back to the mesh itself.
  auto broken = std::make_shared<engine::Mesh>(*standIn);
  broken->Indices.push_back(static_cast<uint32_t>(broken->Vertices.size()));
  box->SetShadowMesh(broken);
  box->GetTransform().SetPosition({0, 1.5f, 0.4f});
  world.Find("Sun")->GetTransform().SetEulerAngles({45, 0, 0});
  image = RenderFrame();
  ASSERT_TRUE(image);
  EXPECT_TRUE(Shadowed(*image, {0, 0, 1.9f}));
  EXPECT_FALSE(Shadowed(*image, {2, 0, 1.9f}));
}

// Back faces are culled in every pass; a mirroring transform must not turn an object
// inside out (it would vanish or show its far side).
TEST_F(RenderFixture, MirroredObjectsStayVisibleWithBackFacesCulled) {
  struct Row {
    const char* Name;
    Vector3 Scale;
  } rows[] = {{"plain", {1, 1, 1}},
              {"mirrored in x", {-1, 1, 1}},
              {"mirrored twice", {-1, -1, 1}},
              {"mirrored in y", {1, -1, 1}}};
  std::vector<engine::MeshRenderer*> boxes;
  for (int i = 0; i < 4; ++i) {
    boxes.push_back(
        AddBox(rows[i].Name, {i * 1.5f - 2.25f, 0.5f, 0}, rows[i].Scale, Color{1, 0, 0, 1}));
  }
  auto check = [&](const char* when) {
    auto image = RenderFrame();
    ASSERT_TRUE(image);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(rows[i].Name) + ", " + when);
      Color c = AtWorld(*image, boxes[i]->GetTransform().Position() + Vector3(0, 0.5f, 0));
      EXPECT_TRUE(IsMostly(c, 'r')) << c.r << " " << c.g << " " << c.b;
      // Lit from above: the top face, not the dark bottom one, is what the camera sees.
      EXPECT_GT(c.r, 0.5f);
    }
  };
  check("first frame");
  // Turning mirroring on and off on objects already in the batch.
  for (int i = 0; i < 4; ++i) {
    Vector3 s = rows[i].Scale;
    rows[i].Scale = {-s.x, s.y, s.z};
    boxes[i]->GetTransform().SetLocalScale(rows[i].Scale);
  }
  check("after flipping");
}
