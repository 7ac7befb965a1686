#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Light.h"
#include "engine/render/ParticleBurst.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::Vector3;
using testing_support::RenderFixture;

// A lit board of nine boxes under a sun whose shadows fall across the ground: a change to
// one box leaves most of the scene as it was.
class RegionRedraw : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (!renderer) return;
    AddBox("Ground", {0, -0.5f, 0}, {6, 1, 6}, Color{0.8f, 0.8f, 0.8f, 1});
    for (int i = 0; i < 9; ++i) {
      const float x = -2.0f + 2.0f * static_cast<float>(i % 3);
      const float z = -2.0f + 2.0f * static_cast<float>(i / 3);
      boxes.push_back(AddBox("Box" + std::to_string(i), {x, 0.4f, z}, {0.8f, 0.8f, 0.8f},
                             Color{0.2f + 0.08f * static_cast<float>(i), 0.5f, 0.3f, 1}));
    }
    sun = world.CreateObject("Sun")->AddComponent<engine::Light>();
    sun->GetTransform().SetEulerAngles({55, 30, 0});
  }

  // The same scene drawn whole by a renderer that keeps nothing from before.
  std::shared_ptr<engine::Image> DrawnWhole() {
    renderer->ShutdownGraphics();
    EXPECT_TRUE(renderer->InitGraphics().Ok());
    auto image = RenderFrame();
    EXPECT_EQ(renderer->LastFrameStats().RegionShare, 1.0f);
    return image;
  }

  static int Differing(const engine::Image& a, const engine::Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.Pixels().size(); i += 4)
      n += a.Pixels()[i] != b.Pixels()[i] || a.Pixels()[i + 1] != b.Pixels()[i + 1] ||
           a.Pixels()[i + 2] != b.Pixels()[i + 2];
    return n;
  }

  std::vector<engine::MeshRenderer*> boxes;
  engine::Light* sun = nullptr;
};

// A frame that draws again only where something changed shows what a frame drawn whole
// shows, to the pixel: where the object was, where it is, and its shadow both times.
TEST_F(RegionRedraw, AChangeDrawnInPartsLooksAsTheWholeFrameWould) {
  struct Row {
    std::string name;
    std::function<void()> change;
  };
  const std::vector<Row> rows = {
      {"a box moves, its shadow with it",
       [&] {
         boxes[4]->GetTransform().SetPosition({0.6f, 0.4f, 0.3f});
       }},
      {"a box turns",
       [&] {
         boxes[0]->GetTransform().SetEulerAngles({0, 35, 0});
       }},
      {"a box slides into another",
       [&] {
         boxes[8]->GetTransform().SetPosition({1.2f, 0.4f, 2});
       }},
      {"a box changes colour",
       [&] {
         boxes[2]->SurfaceMaterial.BaseColor = {0, 0, 1, 1};
       }},
      {"a box is outlined", [&] { boxes[6]->Outlined = true; }},
      {"a box stops casting its shadow", [&] { boxes[3]->CastShadows = false; }},
      {"a box goes", [&] { boxes[5]->Object().SetActive(false); }},
      {"a box comes",
       [&] {
         boxes.push_back(AddBox("New", {-1, 0.3f, 1}, {0.6f, 0.6f, 0.6f}, Color{1, 1, 0, 1}));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto before = RenderFrame();
    RenderFrame();
    ASSERT_FALSE(renderer->LastFrameStats().SceneDrawn);
    row.change();
    auto inParts = RenderFrame();
    ASSERT_TRUE(before && inParts);
    const engine::RenderStats stats = renderer->LastFrameStats();
    EXPECT_TRUE(stats.SceneDrawn);
    EXPECT_GT(stats.Regions, 0) << "drawn whole";
    EXPECT_GT(stats.RegionShare, 0.0f);
    EXPECT_LT(stats.RegionShare, 0.5f);
    EXPECT_GT(Differing(*before, *inParts), 0) << "the change does not show";
    auto whole = DrawnWhole();
    ASSERT_TRUE(whole);
    EXPECT_EQ(Differing(*inParts, *whole), 0);
  }
}

TEST_F(RegionRedraw, ParticlesAreDrawnAndClearedWhereTheyFly) {
  engine::SceneObject* o = world.CreateObject("Burst");
  o->GetTransform().SetPosition({0, 1.5f, 0});
  auto* burst = o->AddComponent<engine::ParticleBurst>();
  burst->Count = 12;
  burst->Lifetime = 0.1f;
  burst->Size = 0.4f;
  auto still = RenderFrame();
  burst->Play();
  bool sawParticles = false;
  for (int frame = 0; frame < 30 && burst->IsPlaying(); ++frame) {
    auto drawn = RenderFrame();
    ASSERT_TRUE(drawn);
    EXPECT_LT(renderer->LastFrameStats().RegionShare, 1.0f) << "frame " << frame;
    sawParticles |= Differing(*still, *drawn) > 0;
  }
  ASSERT_FALSE(burst->IsPlaying());
  EXPECT_TRUE(sawParticles);
  auto after = RenderFrame();
  ASSERT_TRUE(still && after);
  EXPECT_EQ(Differing(*still, *after), 0) << "the particles left a trail";
}

// A box that jostles by less than the threshold keeps its drawn place (the frame costs a
// copy); once it stops it is drawn exactly where it stopped.
TEST_F(RegionRedraw, AJostleTooSmallToSeeWaitsUntilTheObjectStops) {
  RenderFrame();
  RenderFrame();
  engine::Transform& t = boxes[4]->GetTransform();
  for (int frame = 0; frame < 3; ++frame) {
    t.SetPosition(t.Position() + Vector3(0.001f, 0, 0));
    RenderFrame();
    EXPECT_FALSE(renderer->LastFrameStats().SceneDrawn) << "frame " << frame;
  }
  auto stopped = RenderFrame();
  EXPECT_TRUE(renderer->LastFrameStats().SceneDrawn) << "not drawn where it stopped";
  EXPECT_GT(renderer->LastFrameStats().Regions, 0);
  auto whole = DrawnWhole();
  ASSERT_TRUE(stopped && whole);
  EXPECT_EQ(Differing(*stopped, *whole), 0);
}

TEST_F(RegionRedraw, AMoveLargeEnoughToSeeIsDrawnAtOnce) {
  struct Row {
    std::string name;
    float threshold;
    Vector3 step;
  };
  const float defaultThreshold = renderer->MotionThresholdPixels;
  const std::vector<Row> rows = {
      {"a few pixels' move over the default threshold", defaultThreshold, {0.05f, 0, 0}},
      {"any move with no threshold", 0.0f, {0.0005f, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    renderer->MotionThresholdPixels = row.threshold;
    RenderFrame();
    RenderFrame();
    engine::Transform& t = boxes[1]->GetTransform();
    t.SetPosition(t.Position() + row.step);
    RenderFrame();
    EXPECT_TRUE(renderer->LastFrameStats().SceneDrawn);
    EXPECT_EQ(renderer->LastFrameStats().UpdatedObjects, 1);
  }
}

// Rising above everything else takes the box out of the sphere the shadow view is fitted
// to: the light is fitted again, with room, and every shadow shifts, so the scene is drawn
// whole; once nothing moves it is fitted tight again and looks as a fresh frame does.
TEST_F(RegionRedraw, LeavingTheLightsFitDrawsWholeAndTheFitTightensWhenAllIsStill) {
  RenderFrame();
  RenderFrame();
  boxes[8]->GetTransform().SetPosition({2, 1.6f, 2});
  RenderFrame();
  EXPECT_EQ(renderer->LastFrameStats().RegionShare, 1.0f);
  boxes[8]->GetTransform().SetPosition({2, 1.5f, 2});
  RenderFrame();
  EXPECT_LT(renderer->LastFrameStats().RegionShare, 1.0f) << "still inside the roomier fit";
  auto still = RenderFrame();
  EXPECT_EQ(renderer->LastFrameStats().RegionShare, 1.0f) << "the fit did not tighten";
  RenderFrame();
  EXPECT_FALSE(renderer->LastFrameStats().SceneDrawn);
  auto whole = DrawnWhole();
  ASSERT_TRUE(still && whole);
  EXPECT_EQ(Differing(*still, *whole), 0);
}

}  // namespace
