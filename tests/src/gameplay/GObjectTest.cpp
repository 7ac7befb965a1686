/*
 * Checks a single play object: its flight to a slot, its switch between held and board state, its
 * highlight and its scale in the holder. PrepareAddToHolder sets a target and frames carry the
 * object there, ending with one call of the arrival callback. OnUsed comes before the flights so
 * that the body is kinematic and gravity does not disturb the path.
 */
#include <gtest/gtest.h>

#include "engine/core/Color.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweener.h"
#include "tests/src/gameplay/PlayAreaFixture.h"

namespace gameplay_test {
namespace {

using Game::GObject;

class GObjectTest : public PlayAreaFixture {
 protected:
  // The renderer may sit on a child node, so the search covers the children as well as the object
  // itself.
  engine::MeshRenderer* Renderer(GObject* o) {
    return o->Object().GetComponentInChildren<engine::MeshRenderer>();
  }
};

TEST_F(GObjectTest, FlightMovesOneUnitPerFrameAndSnapsOnArrival) {
  struct Row {
    const char* name;
    float distance;
    int frames;
  };
  // Arrival is judged after the step. For 5.5 units, five steps reach 5.0 and the remaining 0.5 is
  // closed in that same frame, so it takes 5 frames and not 6.
  const Row rows[] = {{"within one step", 0.4f, 1},
                      {"five and a half units", 5.5f, 5},
                      {"exactly one unit", 1.0f, 1},
                      {"already there", 0, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GObject* o = MakeObject("A", {0, 5, 0});
    o->OnUsed();
    Vector3 target{row.distance, 5, 0};
    int arrivals = 0;
    o->PrepareAddToHolder(target, [&] { ++arrivals; });
    // Runs all frames but the last, so rows with a single frame skip it. Stopping one short proves
    // that the object does not land early.
    for (int f = 1; f < row.frames; ++f) {
      RunFrame();
      EXPECT_TRUE(o->IsAnimation);
      EXPECT_NEAR(o->GetTransform().Position().x, static_cast<float>(f), 1e-4f);
    }
    RunFrame();
    EXPECT_FALSE(o->IsAnimation);
    EXPECT_EQ(o->GetTransform().Position(), target);
    EXPECT_EQ(arrivals, 1);
    // The callback is used up by the landing; further frames must not run it again.
    RunFrames(3);
    EXPECT_EQ(arrivals, 1);
  }
}

TEST_F(GObjectTest, ShiftingKeepsThePendingArrivalButResetDropsIt) {
  GObject* o = MakeObject("A", {0, 5, 0});
  o->OnUsed();
  int arrivals = 0;
  o->PrepareAddToHolder({10, 5, 0}, [&] { ++arrivals; });
  // No callback is given, so the first one must survive the new target. Five frames are enough for
  // 3 units but not for the original 10, so one arrival proves both.
  o->PrepareAddToHolder({3, 5, 0});  // moved to another slot while flying
  RunFrames(5);
  EXPECT_EQ(arrivals, 1);

  o->PrepareAddToHolder({10, 5, 0}, [&] { ++arrivals; });
  o->OnReset();  // back on the board: the old pick must never complete
  o->OnUsed();
  o->PrepareAddToHolder({2, 5, 0});
  // Twelve frames would cover even the dropped 10-unit flight, so a count still at 1 shows that
  // the old callback is gone and not merely late.
  RunFrames(12);
  EXPECT_EQ(arrivals, 1);
}

TEST_F(GObjectTest, TwoStates) {
  GObject* o = MakeObject("A");
  engine::SceneObject& model = o->GetTransform().GetChild(0)->Object();
  o->OnUsed();
  EXPECT_TRUE(o->Body()->IsKinematic());
  EXPECT_FALSE(o->ObjectCollider()->Enabled());
  EXPECT_EQ(o->Object().Layer(), engine::Layers::DragObject);
  EXPECT_EQ(model.Layer(), engine::Layers::DragObject);
  // Shrunk as a held object would be, so that the reset has a scale to restore.
  o->GetTransform().SetLocalScale(Vector3(0.3f));
  o->OnReset();
  EXPECT_FALSE(o->Body()->IsKinematic());
  EXPECT_TRUE(o->ObjectCollider()->Enabled());
  EXPECT_EQ(o->Object().Layer(), engine::Layers::IdleObject);
  EXPECT_EQ(model.Layer(), engine::Layers::IdleObject);
  EXPECT_EQ(o->GetTransform().LocalScale(), Vector3(1));
  EXPECT_FALSE(o->IsAnimation);
  EXPECT_FALSE(o->IsHighlighted());
}

TEST_F(GObjectTest, HighlightScalesAndOutlines) {
  GObject* o = MakeObject("A");
  o->EnableHighlight(true);
  // Repeated on purpose: a second request must not start another scale tween beside the first.
  o->EnableHighlight(true);
  EXPECT_TRUE(o->IsHighlighted());
  auto* r = Renderer(o);
  EXPECT_TRUE(r->Outlined);
  EXPECT_EQ(r->OutlineWidth, 2);
  engine::Color green = *engine::Color::FromHex("B9E560");
  // Hex B9 is 185, so the red channel is 185 / 255, about 0.725.
  EXPECT_NEAR(r->OutlineColor.r, 185 / 255.0f, 1e-3f);
  EXPECT_NEAR(r->OutlineColor.g, green.g, 1e-6f);
  EXPECT_EQ(world.System<engine::Tweener>().ActiveCount(), 1u) << "one scale tween";
  RunSeconds(0.4f);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.15f, 1e-4f);
  o->EnableHighlight(false);
  RunSeconds(0.4f);
  EXPECT_FALSE(r->Outlined);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 1, 1e-4f);
}

TEST_F(GObjectTest, HolderScaleFitsTheModelIntoAUnitCube) {
  GObject* big = MakeObject("A", {0, 5, 0}, 2.5f);
  // The scale is one over the model's size: 1 / 2.5 = 0.4.
  EXPECT_NEAR(big->ScaleInHolder(), 0.4f, 1e-5f);
  big->OnUsed();
  // The target is half a unit away, so one frame completes the flight and the following 0.4 s lets
  // the scaling finish.
  big->PrepareAddToHolder({0.5f, 5, 0});
  RunFrame();
  RunSeconds(0.4f);
  EXPECT_NEAR(big->GetTransform().LocalScale().x, 0.4f, 1e-4f);
}

}  // namespace
}  // namespace gameplay_test
