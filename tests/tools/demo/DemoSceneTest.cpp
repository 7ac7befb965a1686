/*
 * Builds the demo scene on a headless world with fixed frames and checks the outcome: how often
 * each identifier occurs, that the pile falls asleep inside the walls, that a tap on the button
 * adds one triple, and that a single object is outlined. The fixture sets the screen size and
 * settles the assets root first, but leaves the call to Build to the test, so a test can swap the
 * root before anything is loaded. Settling is judged in two steps: RunUntilAsleep waits for the
 * physics, then Unsettled names whatever is out of place.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/canvas/Button.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/WorldFixture.h"
#include "tools/demo/DemoScene.h"
#include "tools/launch/AssetsRoot.h"

namespace {

using engine::Vector3;

class DemoSceneTest : public testing_support::WorldFixture {
 protected:
  DemoSceneTest() {
    world.SetScreenSize(540, 960);
    auto assets = Game::SettleAssetsRoot();
    EXPECT_TRUE(assets.Ok()) << assets.ErrorMessage();
  }
  // The assets root is process-wide; a test that moves it must not leave it moved.
  ~DemoSceneTest() override { engine::Resources::SetRoot({}); }

  // Runs until every body sleeps, for at most `seconds`; whether they all did.
  bool RunUntilAsleep(float seconds) {
    auto& physics = world.System<engine::PhysicsWorld>();
    // RunUntil counts frames and a frame lasts 1/60 s, so 12 seconds allow 720 of them.
    return host.RunUntil([&] { return physics.AwakeBodyCount() == 0; },
                         static_cast<int>(seconds * 60));
  }

  // Names every object that is outside the walls or still moving, with its state.
  std::string Unsettled(float maxSpeed) const {
    std::string out;
    for (auto* o : scene.Objects()) {
      Vector3 p = o->GetTransform().Position();
      auto* body = o->GetComponent<engine::RigidBody>();
      float speed = glm::length(body->Velocity());
      float spin = glm::length(body->AngularVelocity());
      // The slack of 0.05 forgives a slight sinking into the floor or a wall. Height is held to
      // one unit above the drawn wall, because InsideBox alone accepts anything up to the
      // colliders' top. Spin may be four times the speed limit: for 0.05 that is 0.2.
      if (!Game::DemoScene::InsideBox(p, 0.05f) || p.y > Game::DemoScene::WallHeight + 1.0f ||
          speed > maxSpeed || spin > maxSpeed * 4)
        out += fmt::format("{} {} at ({:.2f}, {:.2f}, {:.2f}) speed {:.3f} spin {:.3f}\n",
                           o->Name(), scene.IdOf(o), p.x, p.y, p.z, speed, spin);
    }
    return out;
  }

  // Constructed before the fixture's constructor body runs, which is harmless because DemoScene
  // only stores the world until Build.
  Game::DemoScene scene{world};
};

TEST_F(DemoSceneTest, DroppedObjectsComeToRestInsideTheWalls) {
  scene.Build();
  ASSERT_TRUE(scene.UsesCatalogue()) << "assets/Objects/catalogue.json should load";
  ASSERT_EQ(scene.Objects().size(), 60u);
  // Every identifier three times, so triples are there to see.
  std::map<std::string, int> copies;
  for (auto* o : scene.Objects()) ++copies[scene.IdOf(o)];
  EXPECT_EQ(copies.size(), 20u);
  for (const auto& [id, n] : copies) EXPECT_EQ(n, 3) << id;

  RunSeconds(1.0f);
  // Physics moves them: after a second everything has fallen to the pile's height.
  for (auto* o : scene.Objects()) EXPECT_LT(o->GetTransform().Position().y, 3.0f) << o->Name();
  // A limit of 0 makes the failure message list each object with any motion left; the check below
  // tolerates 0.05.
  EXPECT_TRUE(RunUntilAsleep(12.0f)) << Unsettled(0.0f);
  EXPECT_EQ(Unsettled(0.05f), "");
}

TEST_F(DemoSceneTest, WithoutTheCatalogueBuiltInShapesStillSettle) {
  // An assets folder without the catalogue or sprites.
  auto empty = std::filesystem::temp_directory_path() / "velmoth-demo-no-assets";
  std::filesystem::create_directories(empty);
  // Replaces the root the fixture settled. It has to happen before Build, which reads the root for
  // the catalogue and the font.
  engine::Resources::SetRoot(empty);
  scene.Build();
  EXPECT_FALSE(scene.UsesCatalogue());
  std::map<std::string, int> copies;
  for (auto* o : scene.Objects()) ++copies[scene.IdOf(o)];
  EXPECT_GE(copies.size(), 3u);
  for (const auto& [id, n] : copies) EXPECT_EQ(n, 3) << id;
  ASSERT_NE(scene.DropButton(), nullptr) << "the panel is built with drawn sprites";
  EXPECT_TRUE(RunUntilAsleep(12.0f)) << Unsettled(0.0f);
  EXPECT_EQ(Unsettled(0.05f), "");
}

TEST_F(DemoSceneTest, TappingTheButtonDropsAnotherTripleThatSettles) {
  scene.Build();
  RunSeconds(1.0f);
  ASSERT_NE(scene.DropButton(), nullptr);
  size_t before = scene.Objects().size();

  // A tap where the button is on screen, through the input and the event system.
  engine::Vector3 corners[4];
  // Corners 0 and 2 are diagonally opposite, so their mean is the button's centre.
  scene.DropButton()->Object().GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
  engine::Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  auto& input = world.System<engine::Input>();
  // Press and release get a frame each, so the event system sees the button held before it sees it
  // let go.
  input.Push({engine::PointerEvent::Kind::Down, 0, centre});
  RunFrame();
  input.Push({engine::PointerEvent::Kind::Up, 0, centre});
  RunFrame();

  ASSERT_EQ(scene.Objects().size(), before + 3);
  std::set<std::string> ids;
  // Spawn appends to the list, so the new objects are those from index `before` on.
  for (size_t i = before; i < scene.Objects().size(); ++i)
    ids.insert(scene.IdOf(scene.Objects()[i]));
  EXPECT_EQ(ids.size(), 1u) << "the three new objects share one identifier";
  EXPECT_NE(scene.Caption()->GetText().find(std::to_string(before + 3)), std::string::npos)
      << scene.Caption()->GetText();
  EXPECT_TRUE(RunUntilAsleep(12.0f)) << Unsettled(0.0f);
  EXPECT_EQ(Unsettled(0.05f), "");
}

TEST_F(DemoSceneTest, OneObjectCarriesTheBoardHighlight) {
  scene.Build();
  int outlined = 0;
  for (auto* o : scene.Objects()) outlined += o->GetComponent<engine::MeshRenderer>()->Outlined;
  EXPECT_EQ(outlined, 1);
  ASSERT_NE(scene.Highlighted(), nullptr);
  EXPECT_EQ(scene.Highlighted()->OutlineWidth, 2);
  auto c = scene.Highlighted()->OutlineColor;
  // The tolerance of 0.01 is about two and a half steps of 1/255, enough for rounding in the
  // colour conversion.
  EXPECT_NEAR(c.r, 0xB9 / 255.0f, 0.01f);
  EXPECT_NEAR(c.g, 0xE5 / 255.0f, 0.01f);
  EXPECT_NEAR(c.b, 0x60 / 255.0f, 0.01f);
  EXPECT_EQ(scene.Highlighted()->Object().Layer(), engine::Layers::IdleObject);
}

}  // namespace
