/*
 * Checks how the board places its four walls from screen anchors and how it keeps its list of
 * objects. The fixture builds the walls as bare nodes and hands them to the board, then compares
 * them with ground points worked out independently from the camera's rays. The list tests cover
 * adding, removing, clearing and hint lookup, including objects destroyed without telling the
 * board. Setup runs before the list is used, since it gives the board its controller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "src/gameplay/GBoard.h"
#include "tests/src/gameplay/PlayAreaFixture.h"

namespace gameplay_test {
namespace {

using Game::GBoard;
using Game::GObject;

class GBoardTest : public PlayAreaFixture {
 protected:
  // The walls start at the origin, which lets a test recognise one that was never placed. Anchors
  // are screen points with y growing upwards, so BlockUp has the larger y.
  GBoardTest() {
    auto* root = world.CreateObject("BoardGroup");
    up = world.CreateObject("BlockUp", root);
    down = world.CreateObject("BlockDown", root);
    left = world.CreateObject("BlockLeft", root);
    right = world.CreateObject("BlockRight", root);
    board = root->AddComponent<GBoard>();
    board->SetWalls(up, down, left, right);
    anchors.BlockUp = {540, 1700};
    anchors.BlockDown = {540, 500};
    anchors.BlockLeft = {40, 1100};
    anchors.BlockRight = {1040, 1100};
    anchors.BlockHolder = {540, 300};
  }

  // Where the ray through a screen point meets the top of the ground (y = 0).
  Vector3 GroundUnder(Vector2 screen) {
    // The ray parameter comes from Origin.y + t * Direction.y = 0, which assumes a ray that is not
    // parallel to the ground.
    engine::Ray ray = camera->ScreenPointToRay(screen);
    return ray.GetPoint(-ray.Origin.y / ray.Direction.y);
  }

  GBoard* board = nullptr;
  engine::SceneObject *up, *down, *left, *right;
  Game::PlayAreaAnchors anchors;
};

TEST_F(GBoardTest, WallsFitTheAnchors) {
  board->Setup(&controller, anchors);
  EXPECT_NEAR(up->GetTransform().Position().z, GroundUnder(anchors.BlockUp).z, 1e-3f);
  EXPECT_NEAR(down->GetTransform().Position().z, GroundUnder(anchors.BlockDown).z, 1e-3f);
  EXPECT_NEAR(left->GetTransform().Position().x, GroundUnder(anchors.BlockLeft).x, 1e-3f);
  EXPECT_NEAR(right->GetTransform().Position().x, GroundUnder(anchors.BlockRight).x, 1e-3f);
  // A wall moves only across its own edge: the upper and lower walls take z from their anchors and
  // the side walls take x. The other coordinate stays 0.
  EXPECT_EQ(up->GetTransform().Position().x, 0);
  EXPECT_EQ(left->GetTransform().Position().z, 0);
  // The factor is 0.6 of the sum, not the midpoint's 0.5. With walls at z 6 and -4 the centre is
  // 1.2, while the midpoint would be 1.
  float expected = 0.6f * (GroundUnder(anchors.BlockUp).z + GroundUnder(anchors.BlockDown).z);
  EXPECT_NEAR(board->CenterBoard.z, expected, 1e-3f);
  EXPECT_EQ(board->CenterBoard.x, 0);

  Vector3 centre = board->CenterBoard;
  Vector3 upBefore = up->GetTransform().Position();
  // Both vertical anchors change, but a later update may move only the lower wall. The upper wall
  // and the centre keep the values from Setup.
  anchors.BlockDown = {540, 700};
  anchors.BlockUp = {540, 1800};
  board->UpdatePositon(anchors);
  EXPECT_NEAR(down->GetTransform().Position().z, GroundUnder(anchors.BlockDown).z, 1e-3f);
  EXPECT_EQ(up->GetTransform().Position(), upBefore);
  EXPECT_EQ(board->CenterBoard, centre);
}

TEST_F(GBoardTest, AnchorWithoutGroundLeavesTheWallAndSaysSo) {
  ground->SetActive(false);
  engine::LogCapture log;
  board->Setup(&controller, anchors);
  // The zero vector is where the wall was created, so this means the wall was left alone, not
  // placed at the origin.
  EXPECT_EQ(up->GetTransform().Position(), Vector3(0));
  EXPECT_EQ(board->CenterBoard, Vector3(0));
  EXPECT_TRUE(log.Contains("up anchor"));
}

TEST_F(GBoardTest, ObjectsAreListedOnce) {
  board->Setup(&controller, anchors);
  GObject* a = MakeObject("A");
  GObject* b = MakeObject("B");
  // Puts the object into the held state first, so that adding it visibly has to bring it back to
  // the board state.
  a->OnUsed();
  board->AddObject(a);
  EXPECT_FALSE(a->Body()->IsKinematic()) << "added objects are board objects";
  board->AddObject(a);
  board->AddObject(b);
  EXPECT_EQ(board->Objects(), (std::vector<GObject*>{a, b}));
  // Removing an object that was never listed must leave the list as it is.
  board->RemoveObject(MakeObject("C"));
  EXPECT_EQ(board->Objects().size(), 2u);
  board->RemoveObject(a);
  EXPECT_EQ(board->Objects(), (std::vector<GObject*>{b}));

  board->AddObject(a);
  // The second call finds an empty list. Storing the same objects again would raise their counts
  // to 2.
  board->ClearObjects();
  board->ClearObjects();
  EXPECT_TRUE(board->Objects().empty());
  EXPECT_EQ(factory.TimesStored(a), 1);
  EXPECT_EQ(factory.TimesStored(b), 1);
}

// An object destroyed behind the board's back drops out of the list: no answer names it and
// it is not given back to the factory.
TEST_F(GBoardTest, ObjectDestroyedElsewhereDropsOutOfTheList) {
  // Each row destroys the object in its own way, because a pending destruction still has its
  // memory until the end of the frame while an immediate one does not.
  struct Row {
    const char* name;
    std::function<void(engine::World&, engine::SceneObject*)> kill;
    bool runFrame;
  };
  const Row rows[] = {
      {"destroyed, end of frame not reached",
       [](engine::World& w, engine::SceneObject* o) { w.Destroy(o); }, false},
      {"destroyed and gone", [](engine::World& w, engine::SceneObject* o) { w.Destroy(o); }, true},
      {"destroyed immediately",
       [](engine::World& w, engine::SceneObject* o) { w.DestroyImmediate(o); }, false},
  };
  board->Setup(&controller, anchors);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The factory is shared by all rows, so its record is emptied to make the counts below belong
    // to this row alone.
    factory.Stored.clear();
    GObject* doomed = MakeObject("[1]003");
    GObject* kept = MakeObject("[2]001");
    board->AddObject(doomed);
    board->AddObject(kept);
    ASSERT_EQ(board->ObjectCount(), 2u);
    // From here on the doomed pointer may dangle, so the checks use its identifier and the
    // surviving objects only.
    row.kill(world, &doomed->Object());
    if (row.runFrame) RunFrame();
    EXPECT_EQ(board->Objects(), (std::vector<GObject*>{kept}));
    EXPECT_EQ(board->ObjectCount(), 1u);
    // The first listed identifier is now the kept object's.
    EXPECT_EQ(board->GetHintObjects(""), (std::vector<GObject*>{kept}));
    EXPECT_TRUE(board->GetHintObjects("[1]003").empty());
    // A new object listed next reuses nothing of the dead entry.
    GObject* next = MakeObject("[3]002");
    board->AddObject(next);
    EXPECT_EQ(board->Objects(), (std::vector<GObject*>{kept, next}));
    board->ClearObjects();
    // Exactly two stored entries, both accounted for below, show that the destroyed object was not
    // given back.
    EXPECT_EQ(factory.Stored.size(), 2u);
    EXPECT_EQ(factory.TimesStored(kept), 1);
    EXPECT_EQ(factory.TimesStored(next), 1);
    // Clearing the board hands objects to the factory without destroying them here, so the row
    // removes its own leftovers from the world.
    world.DestroyImmediate(&kept->Object());
    world.DestroyImmediate(&next->Object());
  }
}

TEST_F(GBoardTest, HintObjects) {
  board->Setup(&controller, anchors);
  EXPECT_TRUE(board->GetHintObjects("").empty());
  std::vector<GObject*> objs;
  // Two identifiers are interleaved so that a lookup has to scan the whole list and can't stop at
  // the first run of matches.
  for (const char* id : {"[1]003", "[2]001", "[1]003", "[2]001", "[1]003"}) {
    objs.push_back(MakeObject(id));
    board->AddObject(objs.back());
  }
  struct Row {
    const char* name;
    const char* hint;
    std::vector<GObject*> expected;
  };
  // Expected objects are given in board order, which the answer must keep. The second row yields
  // indexes 0, 2 and 4 because "[1]003" is listed first.
  const Row rows[] = {
      {"given identifier", "[2]001", {objs[1], objs[3]}},
      {"empty: the first listed identifier", "", {objs[0], objs[2], objs[4]}},
      {"identifier not on the board", "[9]999", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(board->GetHintObjects(row.hint), row.expected);
  }
}

}  // namespace
}  // namespace gameplay_test
