/*
 * Loads the game's own camera, board and holder templates into a world and checks that they fit
 * together on a 1080 by 1920 screen. The shared path is an anchor in pixels, turned by Setup into
 * a place on the ground and projected back through the camera for comparison. Other tests simulate
 * throws against the wall heights and copy live objects to see that references stay within the
 * copy. Board and holder must have been through Setup before their positions mean anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/templates/Instantiator.h"
#include "src/gameplay/G7Holder.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/InputHelper.h"
#include "src/gameplay/PlayerController.h"
#include "src/gameplay/ThrowArc.h"
#include "tests/src/gameplay/BoardLayout.h"
#include "tests/src/gameplay/CatalogueFixture.h"
#include "tests/src/gameplay/PlayAreaFixture.h"

namespace gameplay_test {
namespace {

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The shipped gameplay templates, loaded by resource path as the play controller loads them,
// under a "GameplayController" node, with the gameplay camera template.
class GameplayTemplatesTest : public testing_support::WorldFixture {
 protected:
  // Component types are registered and the screen size is set before any template is loaded. The
  // camera goes in without a parent, while board and holder hang under the controller node.
  GameplayTemplatesTest() {
    RegisterAllComponents();
    world.SetScreenSize(1080, 1920);
    controllerNode = world.CreateObject("GameplayController");
    camera = Load<engine::Camera>("Gameplay/GameplayCamera", nullptr);
    board = Load<Game::GBoard>("Gameplay/BoardGroup", controllerNode);
    holder = Load<Game::G7Holder>("Gameplay/Holders/G7Holder", controllerNode);
    controller.Camera = camera;
    controller.Factory = &factory;
  }

  // Fatal assertions can't be used in a constructor, so Load only records a failure and returns
  // null there. Stopping here keeps the test bodies from using a null pointer.
  void SetUp() override {
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(holder, nullptr);
  }

  // Looks for the component on the template's root node only. A failed load and a missing
  // component both record a failure with its reason and give null.
  template <class T>
  T* Load(const char* path, SceneObject* parent) {
    auto made = engine::Resources::InstantiateTemplate(
        path, parent ? &parent->GetTransform() : nullptr, &world);
    if (!made) {
      ADD_FAILURE() << made.ErrorMessage();
      return nullptr;
    }
    T* component = (*made)->GetComponent<T>();
    if (!component) ADD_FAILURE() << path << " has no " << T::StaticTypeName() << " at its root";
    return component;
  }

  // The descendant of `root` at the '/'-path of names.
  static SceneObject* Child(SceneObject* root, const std::string& path) {
    SceneObject* at = root;
    size_t from = 0;
    // Goes down one name at a time. For "Blocks/BlockUp" the first round takes "Blocks" and moves
    // on to position 7, and the second finds no further slash and takes the rest. A name without a
    // match makes the result null and ends the walk.
    while (at && from <= path.size()) {
      size_t slash = path.find('/', from);
      std::string name = path.substr(from, slash == std::string::npos ? slash : slash - from);
      // The scan does not stop at a match, so among siblings of the same name the last one wins.
      SceneObject* next = nullptr;
      for (engine::Transform* c : at->GetTransform().Children())
        if (c->Object().Name() == name) next = &c->Object();
      at = next;
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
    return at;
  }

  // Keeps the pixel coordinates and drops the depth.
  Vector2 Screen(const Vector3& p) const { return Vector2(camera->WorldToScreenPoint(p)); }

  FakeFactory factory{world};
  FakeController controller;
  SceneObject* controllerNode = nullptr;
  engine::Camera* camera = nullptr;
  Game::GBoard* board = nullptr;
  Game::G7Holder* holder = nullptr;
};

TEST_F(GameplayTemplatesTest, CameraLooksDownWithScreenUpAlongForward) {
  EXPECT_TRUE(camera->Orthographic);
  Vector2 centre = Screen({0, 0, 0});
  EXPECT_NEAR(centre.x, 540, 1);
  EXPECT_NEAR(centre.y, 960, 1);
  // Screen y grows upwards, so a larger value means higher on the screen.
  EXPECT_GT(Screen({0, 0, 3}).y, centre.y) << "world +Z must be up on screen";
  EXPECT_GT(Screen({2, 0, 0}).x, centre.x) << "world +X must be right on screen";
  // A 9:16 screen shows 7.2 world units across.
  EXPECT_NEAR(Screen({3.6f, 0, 0}).x, 1080, 2);
}

TEST_F(GameplayTemplatesTest, BoardFitsItsWallsToTheAnchorsOnTheGround) {
  ASSERT_NE(Game::InputHelper::Instance(), nullptr);
  auto* player = board->Object().GetComponentInChildren<Game::PlayerController>();
  ASSERT_NE(player, nullptr);

  const Game::PlayAreaAnchors anchors = PortraitAnchors();
  board->Setup(&controller, anchors);
  struct Row {
    const char* name;
    Vector2 anchor;
    // True for the walls whose position is set along world z, which the camera shows as screen y.
    // It selects the axis compared with the anchor.
    bool alongZ;
  };
  const Row rows[] = {{"BlockUp", anchors.BlockUp, true},
                      {"BlockDown", anchors.BlockDown, true},
                      {"BlockLeft", anchors.BlockLeft, false},
                      {"BlockRight", anchors.BlockRight, false}};
  float zUp = 0, zDown = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* wall = Child(&board->Object(), std::string("Blocks/") + row.name);
    ASSERT_NE(wall, nullptr);
    ASSERT_NE(wall->GetComponent<engine::BoxCollider>(), nullptr);
    Vector3 p = wall->GetTransform().Position();
    // The wall stands on the ground point under its anchor.
    Vector2 s = Screen(p);
    if (row.alongZ) {
      EXPECT_NEAR(s.y, row.anchor.y, 1.5f);
      EXPECT_FLOAT_EQ(p.x, 0);
    } else {
      EXPECT_NEAR(s.x, row.anchor.x, 1.5f);
      EXPECT_FLOAT_EQ(p.z, 0);
    }
    if (std::string(row.name) == "BlockUp") zUp = p.z;
    if (std::string(row.name) == "BlockDown") zDown = p.z;
  }
  // The centre lies at 0.6 of the sum of both wall positions, a little off the midpoint whenever
  // that sum is not zero.
  EXPECT_NEAR(board->CenterBoard.z, 0.6f * (zUp + zDown), 1e-4f);

  // Objects dropped as the play controller drops them land inside the walls.
  SceneObject* left = Child(&board->Object(), "Blocks/BlockLeft");
  SceneObject* right = Child(&board->Object(), "Blocks/BlockRight");
  // Asks for at least three units between the centre and each of the four walls, as room for
  // objects dropped around it.
  EXPECT_LT(left->GetTransform().Position().x, board->CenterBoard.x - 3);
  EXPECT_GT(right->GetTransform().Position().x, board->CenterBoard.x + 3);
  EXPECT_LT(zDown, board->CenterBoard.z - 3);
  EXPECT_GT(zUp, board->CenterBoard.z + 3);
}

// An object thrown back from the holder flies over the bottom wall on an arc; where it hits
// the pile it can bounce sideways. The other walls reach above the highest point any throw
// reaches, so nothing can come to rest on top of them, outside the play area.
TEST_F(GameplayTemplatesTest, TheSideAndFarWallsReachAboveEveryThrow) {
  const Game::PlayAreaAnchors anchors = PortraitAnchors();
  board->Setup(&controller, anchors);
  holder->Setup(&controller, anchors.BlockHolder);
  RunFrame();
  // The engine's gravity vector points down, while the arc solver is given a positive strength.
  const float gravity = -engine::Physics::Gravity().y;
  const float radius = 1.0f;  // more than half the largest object at board size
  float apex = 0;
  // Tries each slot with three aims, left, middle and right, which makes 21 throws for seven
  // slots. The apex is the highest point over all of them.
  for (int slot = 0; slot < holder->SlotCount(); ++slot) {
    const Vector3 from = holder->GetSlotPosition(slot);
    for (float aimX : {-2.5f, 0.0f, 2.5f}) {
      // The aim is one radius above the ground, so that the object's underside, and not its
      // centre, meets the floor.
      const Vector3 aim(aimX, radius, board->CenterBoard.z);
      const auto launch =
          Game::ThrowArc::Solve(from, aim, board->BottomWallBounds(), radius, gravity);
      // Samples the arc 120 times a second instead of solving for its peak. The radius is added
      // because the top of the object counts, not its centre.
      for (float t = 0; t <= launch.Seconds; t += 1.0f / 120.0f)
        apex = std::max(apex, Game::ThrowArc::PositionAt(launch, t, gravity).y + radius);
    }
  }
  // Guards the test itself: if no throw rose above the bottom wall, the comparison with the other
  // walls would say little.
  ASSERT_GT(apex, board->BottomWallBounds().Max.y) << "a throw passes over the bottom wall";
  for (const char* name : {"BlockUp", "BlockLeft", "BlockRight"}) {
    SCOPED_TRACE(name);
    auto* wall =
        Child(&board->Object(), std::string("Blocks/") + name)->GetComponent<engine::BoxCollider>();
    ASSERT_NE(wall, nullptr);
    // Demands two radii beyond the highest point, which leaves a full object's height for a
    // bounce.
    EXPECT_GT(wall->Bounds().Max.y, apex + 2 * radius);
  }
}

TEST_F(GameplayTemplatesTest, HolderHasSevenSlotsLeftToRightOnScreenBelowTheBoard) {
  const Game::PlayAreaAnchors anchors = PortraitAnchors();
  board->Setup(&controller, anchors);
  holder->Setup(&controller, anchors.BlockHolder);
  ASSERT_EQ(holder->SlotCount(), 7);
  EXPECT_EQ(holder->Object().Layer(), engine::Layers::Holder);
  Vector3 p = holder->GetTransform().Position();
  EXPECT_FLOAT_EQ(p.y, 0.1f);
  EXPECT_NEAR(Screen(p).y, anchors.BlockHolder.y, 1.5f);

  // Starts left of the screen so that the first slot passes the ordering check too.
  float lastX = -1;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    Vector3 slot = holder->GetSlotPosition(i);
    // GetSlotPosition answers with the zero vector when it finds no ground, so that value has to
    // be ruled out before the position is projected.
    ASSERT_NE(slot, Vector3(0)) << "the slot has ground under it";
    Vector2 s = Screen(slot);
    EXPECT_GT(s.x, lastX);
    EXPECT_GT(s.x, 0);
    EXPECT_LT(s.x, 1080);
    // Both values are screen heights, so smaller means nearer the bottom edge.
    EXPECT_LT(s.y, anchors.BlockDown.y) << "slots sit below the board's bottom wall";
    lastX = s.x;
  }
}

TEST_F(GameplayTemplatesTest, LiveCopiesKeepTheirReferencesInsideTheCopy) {
  const Game::PlayAreaAnchors anchors = PortraitAnchors();
  board->Setup(&controller, anchors);
  holder->Setup(&controller, anchors.BlockHolder);

  // A copied board fits its own walls, not the original's.
  SceneObject* boardCopy = engine::Instantiator::Instantiate(board->Object(), nullptr);
  SceneObject* originalUp = Child(&board->Object(), "Blocks/BlockUp");
  SceneObject* copyUp = Child(boardCopy, "Blocks/BlockUp");
  // Child returns null for a missing name, so both walls are checked before they are used. They
  // must also be different nodes, or the comparison further down would prove nothing.
  ASSERT_TRUE(originalUp && copyUp);
  ASSERT_NE(originalUp, copyUp);
  const Vector3 before = originalUp->GetTransform().Position();
  Game::PlayAreaAnchors moved = anchors;
  // At 150 pixels a unit, 200 pixels are about 1.33 units, which is why the copy's wall is
  // expected more than 1 unit lower in z.
  moved.BlockUp.y -= 200;
  auto* copiedBoard = boardCopy->GetComponent<Game::GBoard>();
  copiedBoard->Setup(&controller, moved);
  // Setting up the copy must not touch the original's wall, as it would if the copied board still
  // pointed at the nodes it was copied from.
  EXPECT_EQ(originalUp->GetTransform().Position(), before);
  EXPECT_LT(copyUp->GetTransform().Position().z, before.z - 1);

  // A copied holder measures its slots from its own markers.
  SceneObject* holderCopy = engine::Instantiator::Instantiate(holder->Object(), nullptr);
  auto* copiedHolder = holderCopy->GetComponent<Game::G7Holder>();
  ASSERT_EQ(copiedHolder->SlotCount(), 7);
  // Only the copy gets this anchor. If it still read the original's markers, both holders would
  // report the same z for slot 3.
  copiedHolder->Setup(&controller, {540, 330});
  EXPECT_GT(copiedHolder->GetSlotPosition(3).z, holder->GetSlotPosition(3).z + 0.3f);
}

TEST_F(GameplayTemplatesTest, CopiedBoardObjectsKeepTheirIdentifierAndFlight) {
  SceneObject* root = world.CreateObject("Object");
  SceneObject* model = world.CreateObject("Model", root);
  model->AddComponent<engine::BoxCollider>();
  root->AddComponent<engine::RigidBody>();
  auto* obj = root->AddComponent<Game::GObject>();
  obj->ID = "[1]007";
  obj->OnUsed();
  // Leaves the object in mid-flight with a callback pending, so that the copy is taken from a busy
  // object and not from a resting one.
  obj->PrepareAddToHolder({1, 2, 3}, [] {});

  SceneObject* copy = engine::Instantiator::Instantiate(*root, nullptr);
  auto* copied = copy->GetComponent<Game::GObject>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->ID, "[1]007");
  EXPECT_TRUE(copied->IsAnimation);
  EXPECT_EQ(copied->TargetPosition(), Vector3(1, 2, 3));
  EXPECT_FALSE(copied->HasArrivalCallback()) << "the pick's callback stays with the original";
  // Body and collider must be the copy's own components. A reference left on the original would
  // let one object's state changes act on the other.
  EXPECT_EQ(copied->Body(), copy->GetComponent<engine::RigidBody>());
  EXPECT_EQ(copied->ObjectCollider(),
            copy->GetTransform().GetChild(0)->Object().GetComponent<engine::BoxCollider>());
  // OnUsed moved the original to the layer for held objects, and the copy has to be on that layer
  // as well.
  EXPECT_EQ(copy->Layer(), root->Layer());
}

}  // namespace
}  // namespace gameplay_test
