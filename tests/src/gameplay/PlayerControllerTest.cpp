/*
 * Moves a simulated finger across a board with two objects, A and B, and checks which one the
 * controller is told was picked. Touching an object highlights it, sliding moves or drops the
 * highlight, and lifting the finger hands the highlighted object to the fake controller, which
 * records it in Selected. Finger calls are followed by at least one frame before their effect is
 * checked, because the input is handled as frames run.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/InputHelper.h"
#include "src/gameplay/PlayerController.h"
#include "tests/src/gameplay/PlayAreaFixture.h"

namespace gameplay_test {
namespace {

using Game::GObject;

class PlayerControllerTest : public PlayAreaFixture {
 protected:
  // The board and the player must exist before Setup connects them. A stands at x = -3 and B at x
  // = 3, far enough apart that a touch on the middle of one misses the other's one-unit box.
  PlayerControllerTest() : finger(world) {
    auto* root = world.CreateObject("BoardGroup");
    board = root->AddComponent<Game::GBoard>();
    root->AddComponent<Game::InputHelper>();
    player = world.CreateObject("PlayerController", root)->AddComponent<Game::PlayerController>();
    player->Setup(&controller, board);
    a = MakeObject("A", {-3, 0.5f, 4});
    b = MakeObject("B", {3, 0.5f, 4});
    board->AddObject(a);
    board->AddObject(b);
    RunFrames(30);  // let them rest on the ground
  }

  // Computed anew on each call, because an object may have moved since the last frame.
  Vector2 ScreenOf(GObject* o) {
    return Vector2(camera->WorldToScreenPoint(o->GetTransform().Position()));
  }
  // z = 10 is clear of A and B, which stand at z = 4.
  Vector2 EmptyGround() { return Vector2(camera->WorldToScreenPoint({0, 0, 10})); }

  engine::InputSimulator finger;
  Game::GBoard* board = nullptr;
  Game::PlayerController* player = nullptr;
  GObject* a = nullptr;
  GObject* b = nullptr;
};

// Where the finger lifts decides the pick, not where it went down: A to B picks B, and ending on
// bare ground picks nothing.
TEST_F(PlayerControllerTest, TouchPaths) {
  struct Row {
    const char* name;
    // "a", "b" or "ground" for each finger position after the first (the last one is lifted).
    std::vector<const char*> path;
    const char* picked;  // "a", "b" or nullptr
  };
  const Row rows[] = {
      {"tap on A", {"a"}, "a"},
      {"down on A, slide to B, release", {"a", "b"}, "b"},
      {"slide from A onto the ground", {"a", "ground"}, nullptr},
      {"down on the ground, slide onto A", {"ground", "a"}, "a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    controller.Selected.clear();
    auto where = [&](const char* w) {
      return std::string(w) == "a"   ? ScreenOf(a)
             : std::string(w) == "b" ? ScreenOf(b)
                                     : EmptyGround();
    };
    finger.Down(where(row.path[0]));
    RunFrame();
    for (size_t i = 1; i < row.path.size(); ++i) {
      finger.Move(where(row.path[i]));
      RunFrame();
    }
    // Checked before the lift, since a pick clears the highlight as well.
    if (row.path.size() > 1 && std::string(row.path[0]) == "a" &&
        std::string(row.path.back()) != "a") {
      EXPECT_FALSE(a->IsHighlighted()) << "A's highlight goes as soon as the finger leaves it";
    }
    finger.Up();
    RunFrame();
    RunFrame();
    if (row.picked) {
      GObject* expected = std::string(row.picked) == "a" ? a : b;
      EXPECT_EQ(controller.Selected, std::vector<GObject*>{expected});
      EXPECT_FALSE(expected->IsHighlighted());
    } else {
      EXPECT_TRUE(controller.Selected.empty());
    }
    EXPECT_EQ(player->SelectedItem(), nullptr);
  }
}

TEST_F(PlayerControllerTest, HeldStillKeepsTheHighlight) {
  finger.Down(ScreenOf(a));
  RunFrames(10);  // Stationary frames
  EXPECT_TRUE(a->IsHighlighted());
  finger.Up();
  RunFrames(2);
  EXPECT_EQ(controller.Selected, std::vector<GObject*>{a});
}

// The flag is set after the press, so it is the lift that gets ignored, and A keeps its highlight.
// With the flag cleared, pressing B takes the highlight from A and lifting picks B, so the ignored
// lift does not block later touches.
TEST_F(PlayerControllerTest, PausedOrOverPicksNothing) {
  for (bool over : {false, true}) {
    SCOPED_TRACE(over ? "over" : "paused");
    controller.Selected.clear();
    finger.Down(ScreenOf(a));
    RunFrame();
    (over ? controller.Over : controller.Pause) = true;
    finger.Up();
    RunFrames(2);
    EXPECT_TRUE(controller.Selected.empty());
    EXPECT_TRUE(a->IsHighlighted()) << "the highlight stays until the next touch";
    (over ? controller.Over : controller.Pause) = false;
    finger.Down(ScreenOf(b));
    RunFrame();
    EXPECT_FALSE(a->IsHighlighted());
    finger.Up();
    RunFrames(2);
    EXPECT_EQ(controller.Selected, std::vector<GObject*>{b});
  }
}

TEST_F(PlayerControllerTest, NonInteractableScreensIgnoreTouches) {
  player->IsUIInteractable = [] { return false; };
  finger.Down(ScreenOf(a));
  RunFrame();
  EXPECT_FALSE(a->IsHighlighted());
  finger.Up();
  RunFrames(2);
  EXPECT_TRUE(controller.Selected.empty());
}

// Finger 1 goes down and up over B while finger 0 still holds A; neither step may pick B or take
// the highlight from A.
TEST_F(PlayerControllerTest, SecondFingerHasNoEffect) {
  finger.Down(ScreenOf(a), 0);
  RunFrame();
  finger.Down(ScreenOf(b), 1);
  RunFrame();
  finger.Up(1);
  RunFrames(2);
  EXPECT_TRUE(controller.Selected.empty());
  EXPECT_TRUE(a->IsHighlighted());
  finger.Up(0);
  RunFrames(2);
  EXPECT_EQ(controller.Selected, std::vector<GObject*>{a});
}

TEST_F(PlayerControllerTest, ObjectsInTheHolderCannotBePicked) {
  auto* holder = MakeHolder();
  // Read before the holder takes A, so the first check looks at the spot where A stood. The second
  // check asks for its position again after one second.
  Vector2 at = ScreenOf(a);
  ASSERT_TRUE(holder->AddObject(a));
  EXPECT_EQ(player->ObjectUnder(at), nullptr) << "flying";
  RunSeconds(1);
  EXPECT_EQ(player->ObjectUnder(ScreenOf(a)), nullptr) << "held";
  EXPECT_EQ(player->ObjectUnder(ScreenOf(b)), b);
}

// A hint may take the highlighted object while the finger is still down.
TEST_F(PlayerControllerTest, ReleaseAfterTheObjectLeftTheBoardPicksNothing) {
  auto* holder = MakeHolder();
  finger.Down(ScreenOf(a));
  RunFrame();
  ASSERT_TRUE(holder->AddObject(a));
  finger.Up();
  RunFrames(2);
  EXPECT_TRUE(controller.Selected.empty());
}

// The highlighted object destroyed while the finger is down (a scene unload, a tear-down):
// the highlight reads as none at once, sliding on or lifting the finger picks nothing and
// touches nothing dead.
TEST_F(PlayerControllerTest, HighlightedObjectDestroyedWhileTheFingerIsDownPicksNothing) {
  struct Row {
    const char* name;
    bool immediately;
    bool slideToB;  // slide onto B before lifting
  };
  const Row rows[] = {
      {"destroyed, lifted", false, false},
      {"destroyed at once, lifted", true, false},
      {"destroyed, slid onto B, lifted", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    controller.Selected.clear();
    GObject* doomed = MakeObject("D", {0, 0.5f, 4});
    board->AddObject(doomed);
    RunFrames(30);
    // Both positions are read ahead of the destruction, after which the object can no longer be
    // asked for its own.
    Vector2 at = ScreenOf(doomed);
    Vector2 onB = ScreenOf(b);
    finger.Down(at);
    RunFrame();
    ASSERT_EQ(player->SelectedItem(), doomed);
    if (row.immediately)
      world.DestroyImmediate(&doomed->Object());
    else
      world.Destroy(&doomed->Object());
    // No frame has run since the destruction, so the selection has to read as none at once, for
    // Destroy as well as DestroyImmediate.
    EXPECT_EQ(player->SelectedItem(), nullptr);
    if (row.slideToB) {
      finger.Move(onB);
      RunFrame();
      EXPECT_EQ(player->SelectedItem(), b);
    }
    finger.Up();
    RunFrames(2);
    if (row.slideToB)
      EXPECT_EQ(controller.Selected, (std::vector<GObject*>{b}));
    else
      EXPECT_TRUE(controller.Selected.empty());
    // The board drops the destroyed object too, so the next row starts again with just A and B.
    EXPECT_EQ(board->Objects(), (std::vector<GObject*>{a, b}));
  }
}

// The input instance goes with its object, even before the object's OnDestroy has run.
TEST_F(PlayerControllerTest, InputInstanceReadsAsNoneOnceItsObjectIsDestroyed) {
  // The newest component takes over as the instance. Once it is destroyed the result is null,
  // before and after the next frame, and does not fall back to the fixture's own InputHelper.
  ASSERT_NE(Game::InputHelper::Instance(), nullptr);
  auto* other = world.CreateObject("OtherInput")->AddComponent<Game::InputHelper>();
  ASSERT_EQ(Game::InputHelper::Instance(), other);
  world.Destroy(&other->Object());
  EXPECT_EQ(Game::InputHelper::Instance(), nullptr);
  RunFrame();
  EXPECT_EQ(Game::InputHelper::Instance(), nullptr);
}

}  // namespace
}  // namespace gameplay_test
