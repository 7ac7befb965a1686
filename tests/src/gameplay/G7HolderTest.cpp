/*
 * Exercises the holder's seven slots with picks, triples, throws, reverts and storing, driving
 * simulated frames and then reading slots, flights and factory counts. Equal identifiers sit next
 * to each other, so an insertion or a removal can send neighbours flying to new slots. A
 * collection runs in two stages: the group leaves the slots at once, and the gaps close only when
 * the animation's callback sorts the holder. Fill gives settled starting states without starting
 * collections, while Pick chains arrival, matching and collection. Time moves only through the Run
 * helpers, so state read straight after a call is the state before the next frame.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Log.h"
#include "src/gameplay/G7Holder.h"
#include "tests/src/gameplay/PlayAreaFixture.h"

namespace gameplay_test {
namespace {

using Game::GObject;

class G7HolderTest : public PlayAreaFixture {
 protected:
  G7HolderTest() { holder = MakeHolder(); }

  // Adds objects one after the other and lets each arrive before the next.
  std::vector<GObject*> Fill(const std::vector<std::string>& ids) {
    // No arrival callback is passed here, so three equal identifiers stay in their slots until a
    // test collects them itself. The returned order is the order of adding, which matches the slot
    // order only if equal identifiers are given side by side.
    std::vector<GObject*> out;
    for (const auto& id : ids) {
      GObject* obj = MakeObject(id);
      EXPECT_TRUE(holder->AddObject(obj));
      RunUntilSettled({obj});
      out.push_back(obj);
    }
    return out;
  }

  // A pick as the play controller runs it: into the holder, and on arrival a settled group
  // is collected and the gaps are closed once its animation ends.
  void Pick(GObject* obj) {
    // A failed ASSERT returns from the enclosing void function only: here from Pick, and inside
    // the lambda from the arrival callback. The test body itself carries on.
    ASSERT_TRUE(holder->AddObject(obj, [this, obj] {
      // Arrivals that complete no settled triple stop here, such as the first two of three equal
      // picks.
      if (!holder->CanMatchInHolder()) return;
      std::vector<int> indexs;
      auto group = holder->GetCollectableObjects(obj, indexs);
      ASSERT_EQ(group.size(), 3u);
      ++collections;
      // The group has already left its slots at this point, but the others must not move yet.
      // Sorting therefore runs from the routine's end callback and not directly after this call.
      holder->StartRoutine(holder->RoutineCollectObject(
          &factory, group, [this](Vector3) { holder->SortingHolderObjects(); }));
    }));
  }

  Game::G7Holder* holder = nullptr;
  // Counts collections started, not finished: it rises in the frame the completing object arrives,
  // before the animation has run.
  int collections = 0;
};

TEST_F(G7HolderTest, SitsOverTheGroundUnderItsAnchor) {
  Vector3 p = holder->GetTransform().Position();
  EXPECT_FLOAT_EQ(p.x, 0);
  EXPECT_FLOAT_EQ(p.y, 0.1f);
  engine::Ray ray = camera->ScreenPointToRay(Vector2{540, 300});
  // Solves Origin.y + t * Direction.y = 0 for t. With an origin at height 10 and a direction y of
  // -1, t is 10.
  Vector3 expected = ray.GetPoint(-ray.Origin.y / ray.Direction.y);  // where it meets y = 0
  EXPECT_NEAR(p.z, expected.z, 0.01f);

  engine::LogCapture log;
  // Without ground the anchor's ray has nothing to hit. The holder must then keep its last
  // position and log the problem, not jump to a default point.
  ground->SetActive(false);
  holder->UpdatePosition({540, 600});
  EXPECT_EQ(holder->GetTransform().Position(), p);
  EXPECT_TRUE(log.Contains("GHolder"));
}

TEST_F(G7HolderTest, SlotPositionIsOneUnitInFrontOfTheMarker) {
  Vector3 c = camera->GetTransform().Position();
  Vector3 m = holder->GetTransform().GetChild(2)->Position();
  Vector3 slot = holder->GetSlotPosition(2);
  EXPECT_NEAR(glm::length(slot - c), glm::length(m - c) - 1, 1e-3f);
  // The cross product of two parallel vectors is zero, so this checks direction while the line
  // above checks distance.
  EXPECT_NEAR(glm::length(glm::cross(slot - c, m - c)), 0, 1e-2f) << "not on the camera's ray";

  ground->SetActive(false);
  // The zero vector is the answer for a slot without ground under it, so callers can't tell it
  // from a real slot at the origin.
  EXPECT_EQ(holder->GetSlotPosition(2), Vector3(0));
}

TEST_F(G7HolderTest, PickedObjectsFlyToTheirSlotsAndShiftOthers) {
  // B joins the existing B at index 2, so it takes slot 3 and pushes C from slot 3 to slot 4. The
  // two A and the first B stay put.
  auto objs = Fill({"A", "A", "B", "C"});
  GObject* b = MakeObject("B");
  int arrivals = 0;
  ASSERT_TRUE(holder->AddObject(b, [&] { ++arrivals; }));
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A A B B C");
  EXPECT_TRUE(b->IsAnimation);
  EXPECT_TRUE(objs[3]->IsAnimation) << "C moves to slot 4";
  // Held objects leave the physics simulation and change layer as soon as they are picked, not on
  // arrival. The collider's own node must change layer too.
  EXPECT_TRUE(b->Body()->IsKinematic());
  EXPECT_EQ(b->Object().Layer(), engine::Layers::DragObject);
  EXPECT_FALSE(b->ObjectCollider()->Enabled());
  EXPECT_EQ(b->ObjectCollider()->Object().Layer(), engine::Layers::DragObject);
  RunUntilSettled({b, objs[3]});
  EXPECT_EQ(arrivals, 1);
  EXPECT_NEAR(glm::length(b->GetTransform().Position() - holder->GetSlotPosition(3)), 0, 1e-4f);
  EXPECT_NEAR(glm::length(objs[3]->GetTransform().Position() - holder->GetSlotPosition(4)), 0,
              1e-4f);
  EXPECT_EQ(holder->GetRemainingSlot(), 2);
}

TEST_F(G7HolderTest, GroupIsCollectableOnlyOnceItsLastMemberSettled) {
  Fill({"A", "A", "B"});
  GObject* a = MakeObject("A");
  ASSERT_TRUE(holder->AddObject(a));
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A A A B");
  EXPECT_FALSE(holder->CanMatchInHolder());
  // This query already answers while the third A is in flight, unlike CanMatchInHolder, which
  // waits for the landing.
  EXPECT_NE(holder->GetLatestMatchObject(), nullptr) << "counts occupied slots";
  RunUntilSettled(holder->GetHolderObjects());
  EXPECT_TRUE(holder->CanMatchInHolder());
}

TEST_F(G7HolderTest, CollectingTheMiddleGroupClosesTheGap) {
  auto objs = Fill({"A", "B", "B", "B", "C"});
  std::vector<int> indexs;
  auto group = holder->GetCollectableObjects(objs[3], indexs);
  EXPECT_EQ(indexs, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Ids(group), "B B B");
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A C");
  // GetHolderObjects skips empty slots and so reads "A C", while the raw slots still have C at
  // index 4 with 1 to 3 empty.
  EXPECT_EQ(holder->ItemInHolders().At(4), objs[4]) << "gaps stay until the animation ends";

  std::optional<Vector3> centre;
  double started = world.GetTime().Time;
  double finished = 0;
  bool cFlies = false;
  holder->StartRoutine(holder->RoutineCollectObject(&factory, group, [&](Vector3 c) {
    centre = c;
    finished = world.GetTime().Time;
    holder->SortingHolderObjects();
    // Sampled inside the callback because C moves one unit a frame and may have landed before
    // RunSeconds returns.
    cFlies = objs[4]->IsAnimation;
  }));
  // The two runs bracket the end of the animation: still going at 0.4 s, done by 0.6 s. The time
  // taken inside the callback then pins it to about 0.45 s.
  RunSeconds(0.4f);
  EXPECT_FALSE(centre.has_value());
  RunSeconds(0.2f);
  ASSERT_TRUE(centre.has_value());
  EXPECT_NEAR(finished - started, 0.45, 0.04);
  // The reported centre is level with the middle one of the emptied slots 1, 2 and 3.
  EXPECT_NEAR(centre->x, holder->GetSlotPosition(2).x, 1e-3f);
  for (GObject* b : group) {
    EXPECT_EQ(factory.TimesStored(b), 1);
    EXPECT_FALSE(b->Object().ActiveSelf());
  }
  EXPECT_EQ(holder->ItemInHolders().At(1), objs[4]);
  EXPECT_TRUE(cFlies) << "C flies from slot 4 to slot 1";
  RunUntilSettled({objs[4]});
  EXPECT_NEAR(glm::length(objs[4]->GetTransform().Position() - holder->GetSlotPosition(1)), 0,
              1e-4f);
}

// Six X on the board, four picked in quick succession: one group of three is collected and
// the fourth stays, so the remaining two still make a triple.
TEST_F(G7HolderTest, RepeatedIdentifiersCollectExactlyThree) {
  std::vector<GObject*> xs;
  for (int i = 0; i < 6; ++i) xs.push_back(MakeObject("X", {-2.0f + i, 0.5f, 2.0f + i}));
  // No frame runs between these picks, so all four are in the holder before the first one lands.
  // Whichever arrival completes a settled triple must take three and leave one.
  for (int i = 0; i < 4; ++i) Pick(xs[static_cast<size_t>(i)]);
  RunSeconds(2);
  EXPECT_EQ(collections, 1);
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "X");
  Pick(xs[4]);
  Pick(xs[5]);
  RunSeconds(2);
  EXPECT_EQ(collections, 2);
  EXPECT_TRUE(holder->IsEmpty());
  for (GObject* x : xs) EXPECT_EQ(factory.TimesStored(x), 1);
}

// Picks made while a collected group still animates out must not overwrite anything.
TEST_F(G7HolderTest, PicksDuringACollectionKeepEveryObject) {
  // Six objects plus the picked C fill all seven slots as A B C C C D E. Taking the C group leaves
  // slots 2 to 4 empty, with D and E still at 5 and 6.
  auto objs = Fill({"A", "B", "C", "C", "D", "E"});
  GObject* c = MakeObject("C");
  Pick(c);
  // Returns once C has landed, which starts the collection but leaves its animation running. The
  // next two objects are thus added while the gaps are still open.
  RunUntilSettled({c});
  EXPECT_EQ(collections, 1);
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A B D E");
  GObject* d = MakeObject("D");
  GObject* e = MakeObject("E");
  ASSERT_TRUE(holder->AddObject(d));
  ASSERT_TRUE(holder->AddObject(e));
  RunSeconds(1);
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A B D D E E");
  // Checks the raw slots, since GetHolderObjects would hide a gap between the objects.
  for (int s = 0; s < 6; ++s) EXPECT_NE(holder->ItemInHolders().At(s), nullptr) << s;
}

TEST_F(G7HolderTest, ThrowingOneObjectOut) {
  auto objs = Fill({"A", "B", "C"});
  int calls = 0;
  std::optional<bool> reported;
  int sounds = 0;
  holder->PlaySfxThrowObject = [&] { ++sounds; };
  EXPECT_TRUE(holder->ThrowTargetObjectOutHolder(objs[1], [&](bool thrown) {
    ++calls;
    reported = thrown;
  }));
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A C");
  // A throw closes the gap at once, whereas a collection waits for its animation.
  EXPECT_EQ(holder->ItemInHolders().At(1), objs[2]);
  EXPECT_TRUE(objs[2]->IsAnimation);
  EXPECT_FALSE(objs[1]->Body()->IsKinematic());
  EXPECT_EQ(objs[1]->Object().Layer(), engine::Layers::IdleObject);
  EXPECT_TRUE(objs[1]->ObjectCollider()->Enabled());
  // The callback is due about half a second after the throw: not by 0.45 s, but by 0.55 s. The
  // extra second afterwards shows that it does not repeat.
  RunSeconds(0.45f);
  EXPECT_EQ(calls, 0);
  RunSeconds(0.1f);
  EXPECT_EQ(calls, 1);
  // An optional without a value compares unequal to both true and false, so a callback that never
  // ran can't pass this check.
  EXPECT_EQ(reported, true);
  EXPECT_EQ(sounds, 1);
  RunSeconds(1);
  EXPECT_EQ(calls, 1);

  // Not in a slot any more: nothing changes and the callback says so.
  calls = 0;
  // A refused throw returns false immediately but still calls back later, exactly once, so a
  // caller waiting on the callback is not left hanging.
  EXPECT_FALSE(holder->ThrowTargetObjectOutHolder(objs[1], [&](bool thrown) {
    ++calls;
    reported = thrown;
  }));
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A C");
  RunSeconds(0.6f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reported, false);
}

TEST_F(G7HolderTest, ThrowingEverythingOut) {
  auto objs = Fill({"A", "B", "B"});
  // The optional separates a callback that has not run from one that delivered an empty list.
  std::optional<std::vector<GObject*>> thrown;
  holder->ThrowAllObjectsOutHolder([&](std::vector<GObject*> list) { thrown = list; });
  EXPECT_TRUE(holder->IsEmpty());
  for (GObject* o : objs) {
    EXPECT_FALSE(o->Body()->IsKinematic());
    EXPECT_FALSE(o->IsAnimation);
    EXPECT_EQ(o->GetTransform().LocalScale(), Vector3(1));
    // Read before any frame runs, so this is the launch velocity itself, untouched by gravity or
    // drag.
    EXPECT_NEAR(o->Body()->Velocity().z, 10, 1e-3f);
  }
  RunSeconds(0.55f);
  ASSERT_TRUE(thrown.has_value());
  // The list comes back in slot order, which equals the order of Fill here because the two B were
  // added side by side.
  EXPECT_EQ(*thrown, objs);
}

TEST_F(G7HolderTest, RevertPutsAnObjectBackAndShifts) {
  auto objs = Fill({"A", "B", "C"});
  GObject* x = MakeObject("X");
  ASSERT_TRUE(holder->RevertObject(1, x));
  EXPECT_EQ(Ids(holder->GetHolderObjects()), "A X B C");
  EXPECT_TRUE(x->Body()->IsKinematic());
  // A reverted object must not carry an arrival callback, or its landing would run the earlier
  // pick's completion again.
  EXPECT_FALSE(x->HasArrivalCallback());
  RunUntilSettled(holder->GetHolderObjects());
  EXPECT_NEAR(glm::length(objs[2]->GetTransform().Position() - holder->GetSlotPosition(3)), 0,
              1e-4f);

  // Four held objects plus these three make seven, so the next revert has to be refused and must
  // leave its object in the board state.
  Fill({"D", "E", "F"});
  GObject* y = MakeObject("Y");
  EXPECT_FALSE(holder->RevertObject(0, y)) << "full holder";
  EXPECT_FALSE(y->Body()->IsKinematic());
  EXPECT_EQ(holder->GetRemainingSlot(), 0);
}

TEST_F(G7HolderTest, StoringGivesEachObjectBackOnce) {
  auto objs = Fill({"A", "B"});
  GObject* flying = MakeObject("C");
  // C holds a slot from the moment it is added, so storing has to end its flight as well as give
  // it back.
  ASSERT_TRUE(holder->AddObject(flying));
  holder->StoreObject3Ds();
  holder->StoreObject3Ds();
  EXPECT_TRUE(holder->IsEmpty());
  for (GObject* o : objs) EXPECT_EQ(factory.TimesStored(o), 1);
  EXPECT_EQ(factory.TimesStored(flying), 1);
  EXPECT_FALSE(flying->IsAnimation);
}

// The spin about the object's own up axis, as the camera presents it: the rotation the
// object has beyond the holder's facing.
float SpinOf(const GObject& obj, const engine::Quaternion& facing) {
  // The rotation is the facing followed by a local spin, so multiplying by the inverse facing from
  // the left leaves the spin alone.
  return engine::math::ToEuler(glm::inverse(facing) * obj.GetTransform().Rotation()).y;
}

TEST_F(G7HolderTest, HeldObjectsSpinUnlessPausedOrOver) {
  auto objs = Fill({"A"});
  RunSeconds(0.5f);
  const engine::Quaternion facing = holder->Facing();
  float before = SpinOf(*objs[0], facing);
  RunFrames(6);  // 60 degrees a second: 6 degrees in 6 frames
  float after = SpinOf(*objs[0], facing);
  // Adding 360 before the remainder handles the wrap. From 178 to -176 the difference is -354,
  // which becomes 6.
  EXPECT_NEAR(std::fmod(after - before + 360.0f, 360.0f), 6, 0.1f);
  controller.Pause = true;
  RunFrames(6);
  EXPECT_NEAR(SpinOf(*objs[0], facing), after, 1e-3f);
}

// The camera looks straight down; a held object turns about an axis across the screen, so
// the camera sees its front and sides as a camera looking ahead would, never only its top
// (a flat object standing upright would show as a thin bar).
TEST_F(G7HolderTest, HeldObjectsTurnTheirFrontsToTheCamera) {
  auto objs = Fill({"A", "B"});
  const Vector3 view = camera->GetTransform().Forward();
  // Nine samples ten frames apart cover a quarter turn at one degree a frame, enough for a wrongly
  // chosen spin axis to show.
  for (int frame = 0; frame < 90; frame += 10) {
    RunFrames(10);
    for (GObject* obj : objs) {
      const Vector3 up = obj->GetTransform().Rotation() * Vector3(0, 1, 0);
      EXPECT_NEAR(glm::dot(up, view), 0, 1e-3f) << "its up axis leans towards the camera";
    }
  }
  // A collection gathers the group unturned as presented, still facing the camera.
  Pick(MakeObject("A"));
  Pick(MakeObject("A"));
  // Stops at the frame in which the third A lands and the collection starts, so the 18 frames
  // below are counted from there. The limit of 200 keeps a missing collection from looping
  // forever.
  for (int i = 0; i < 200 && collections == 0; ++i) RunFrames(1);
  ASSERT_EQ(collections, 1);
  RunFrames(18);  // the gathering's 0.3 s; the shrinking follows
  const Vector3 up = objs[0]->GetTransform().Rotation() * Vector3(0, 1, 0);
  EXPECT_NEAR(glm::dot(up, view), 0, 1e-2f);
}

TEST_F(G7HolderTest, HintIdentifierOfTheHolder) {
  EXPECT_EQ(holder->GetHintObjectID(), "");
  // A is the only identifier held twice, so it is one object short of a triple.
  Fill({"A", "A", "B", "C"});
  EXPECT_EQ(holder->GetHintObjectID(), "A");
}

}  // namespace
}  // namespace gameplay_test
