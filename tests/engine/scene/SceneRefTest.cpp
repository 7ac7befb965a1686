/*
 * Checks that a SceneRef gives back its object or component while that target is alive and null
 * once it is destroyed or about to be. The tests build targets in a world, end them in different
 * ways, and read the references both at once and after a frame, since Destroy marks a target
 * immediately but removes it at the end of the frame. Raw pointers to a target may be used only
 * until that removal; ids and references are what the tests carry past it.
 */
#include "engine/scene/SceneRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

// Has no behaviour of its own; it is there to be referred to.
class Marker : public Component {
  VELMOTH_COMPONENT(Marker)
};

class Other : public Component {
  VELMOTH_COMPONENT(Other)
};

// Reads a reference from OnDestroy: by then the target is pending destroy, never half-gone.
class Watcher : public Component {
  VELMOTH_COMPONENT(Watcher)
 public:
  SceneRef<SceneObject> Watched;
  int* Saw = nullptr;  // set to 1 or 0 by OnDestroy
  // Saw is written without a null check, so it must be set before the object is destroyed.
  void OnDestroy() override { *Saw = Watched.Get() != nullptr ? 1 : 0; }
};

class SceneRefTest : public testing_support::WorldFixture {};

TEST_F(SceneRefTest, ObjectReferenceFollowsItsTargetThroughEveryWayOfDying) {
  struct Row {
    std::string name;
    // Destroys (or not) the target `o`, a root with parent `root` when `childOfRoot`.
    std::function<void(World&, SceneObject* o, SceneObject* root)> kill;
    bool childOfRoot;
    bool aliveRightAfter;  // Get() before the frame ends
    bool aliveAfterFrame;
  };
  // The two flags tell a deferred destroy from a live target: a target that is only marked still
  // exists until the frame ends, yet its reference must already read null. Deactivation is the
  // contrast, since an inactive object can come back and must stay reachable.
  const std::vector<Row> rows = {
      {"untouched", [](World&, SceneObject*, SceneObject*) {}, false, true, true},
      {"deactivated (pooled) stays",
       [](World&, SceneObject* o, SceneObject*) { o->SetActive(false); }, false, true, true},
      {"destroyed: gone at once, not only at the end of the frame",
       [](World& w, SceneObject* o, SceneObject*) { w.Destroy(o); }, false, false, false},
      {"destroyed immediately",
       [](World& w, SceneObject* o, SceneObject*) { w.DestroyImmediate(o); }, false, false, false},
      {"parent destroyed", [](World& w, SceneObject*, SceneObject* root) { w.Destroy(root); }, true,
       false, false},
      {"scene unloaded", [](World& w, SceneObject*, SceneObject*) { w.UnloadScene(); }, false,
       false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* root = world.CreateObject("root");
    SceneObject* o = world.CreateObject("target", row.childOfRoot ? root : nullptr);
    // The second reference follows the root, so the cleanup below can tell whether the row has
    // already destroyed it.
    SceneRef<SceneObject> ref(o), rootRef(root);
    ASSERT_EQ(ref.Get(), o);
    row.kill(world, o, root);
    EXPECT_EQ(ref.Get() != nullptr, row.aliveRightAfter);
    EXPECT_EQ(static_cast<bool>(ref), row.aliveRightAfter);
    RunFrame();
    EXPECT_EQ(ref.Get() != nullptr, row.aliveAfterFrame);
    if (row.aliveAfterFrame) {
      EXPECT_EQ(ref.Get(), o);
    }
    EXPECT_TRUE(ref.IsSet());  // a dead reference still names what it named
    // Removes what the row left alive so that rows do not affect one another. Get returns null for
    // a target that is gone, so these calls count on DestroyImmediate accepting null.
    world.DestroyImmediate(ref.Get());
    world.DestroyImmediate(rootRef.Get());
  }
}

TEST_F(SceneRefTest, PendingDestroyReadsAsGoneInsideTheDestroyHooks) {
  struct Row {
    std::string name;
    bool watchOwnObject;
    bool destroyTargetToo;
    int sawWatched;
  };
  const std::vector<Row> rows = {
      {"target untouched", false, false, 1},
      {"target destroyed in the same frame", false, true, 0},
      {"watching its own dying object", true, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* target = world.CreateObject("target");
    SceneObject* watcherObject = world.CreateObject("watcher");
    auto* watcher = watcherObject->AddComponent<Watcher>();
    // Neither 0 nor 1, so a hook that never ran cannot pass for either answer.
    int saw = -1;
    watcher->Saw = &saw;
    watcher->Watched = row.watchOwnObject ? watcherObject : target;
    SceneRef<Watcher> watcherRef(watcher);
    // The id is taken now because the pointer may no longer be used once the frame has removed the
    // target.
    ObjectId targetId = target->Id();
    world.Destroy(watcherObject);
    if (row.destroyTargetToo) world.Destroy(target);
    // The watcher is only marked so far and its OnDestroy has not run, but a reference to it is
    // already null.
    EXPECT_EQ(watcherRef.Get(), nullptr);
    // OnDestroy runs at the end of the frame, while every target still exists in the world.
    RunFrame();
    // In the second row the target was marked before the hooks ran, so the watcher reads 0 even
    // though the object is still in the world. In the third row the target is left alone, and the
    // 0 comes from the watcher's own object.
    EXPECT_EQ(saw, row.sawWatched);
    EXPECT_EQ(world.IsAlive(targetId), !row.destroyTargetToo);
    world.DestroyImmediate(world.FindById(targetId));
  }
}

TEST_F(SceneRefTest, ComponentReferenceDiesWithTheComponentOrItsObject) {
  struct Row {
    std::string name;
    std::function<void(World&, SceneObject*, Marker*)> kill;
    bool alive;
  };
  const std::vector<Row> rows = {
      {"untouched", [](World&, SceneObject*, Marker*) {}, true},
      {"component destroyed", [](World& w, SceneObject*, Marker* m) { w.Destroy(m); }, false},
      {"its object destroyed", [](World& w, SceneObject* o, Marker*) { w.Destroy(o); }, false},
      {"its object destroyed immediately",
       [](World& w, SceneObject* o, Marker*) { w.DestroyImmediate(o); }, false},
      {"component disabled stays", [](World&, SceneObject*, Marker* m) { m->SetEnabled(false); },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* o = world.CreateObject("holder");
    auto* marker = o->AddComponent<Marker>();
    o->AddComponent<Other>();
    SceneRef<Marker> ref(marker);
    // A reference typed as the base class must follow the component just as the exact type does.
    SceneRef<Component> asBase(static_cast<Component*>(marker));
    ASSERT_EQ(ref.Get(), marker);
    ASSERT_EQ(asBase.Get(), marker);
    // Kept for the lookup after the frame, when o may point to a destroyed object.
    ObjectId id = o->Id();
    row.kill(world, o, marker);
    EXPECT_EQ(ref.Get() != nullptr, row.alive);
    EXPECT_EQ(asBase.Get() != nullptr, row.alive);
    RunFrame();
    EXPECT_EQ(ref.Get() != nullptr, row.alive);
    // A new component of the same type on the same object is another component.
    if (SceneObject* still = world.FindById(id)) {
      // Of the rows that expect a dead reference, only the one that destroyed the component alone
      // still finds its object here. The new Marker has the same type and owner, so a reference
      // that looked its target up by those would wrongly come back to life.
      if (!row.alive) {
        still->AddComponent<Marker>();
        EXPECT_EQ(ref.Get(), nullptr);
      }
      world.DestroyImmediate(still);
    }
  }
}

TEST_F(SceneRefTest, ReferenceNamesAnObjectOfItsOwnWorldOnly) {
  World other;
  // The fixture's world is made current while toThere points into the other one, so the checks
  // below show that a reference resolves in the world it came from and not in the current one.
  world.MakeCurrent();
  // Both worlds count ids from 1, so the two objects share an id.
  SceneObject* here = world.CreateObject("here");
  SceneObject* there = other.CreateObject("there");
  // The rest of the test depends on this: with different ids, telling the two objects apart would
  // prove nothing about worlds.
  ASSERT_EQ(here->Id(), there->Id());
  SceneRef<SceneObject> toHere(here), toThere(there);
  EXPECT_EQ(toHere.Get(), here);
  EXPECT_EQ(toThere.Get(), there);
  EXPECT_NE(toHere, toThere);
  EXPECT_EQ(toThere.GetWorld(), &other);
  auto* marker = there->AddComponent<Marker>();
  SceneRef<Marker> toMarker(marker);
  EXPECT_EQ(toMarker.GetWorld(), &other);
  EXPECT_EQ(toMarker.Get(), marker);
  // The object of the other world dies; the one with the same id here is untouched, and a
  // component of the same id here (both worlds count from 1) is not taken for it.
  auto* hereMarker = here->AddComponent<Marker>();
  // The same condition for components: once the other marker dies, a lookup by id in the wrong
  // world would find this one.
  ASSERT_EQ(hereMarker->Id(), marker->Id());
  other.DestroyImmediate(there);
  EXPECT_EQ(toThere.Get(), nullptr);
  EXPECT_EQ(toMarker.Get(), nullptr);
  EXPECT_EQ(toHere.Get(), here);
  EXPECT_EQ(SceneRef<Marker>(hereMarker).Get(), hereMarker);
}

TEST_F(SceneRefTest, DefaultAndNullReferencesNameNothing) {
  SceneRef<SceneObject> none;
  SceneRef<SceneObject> fromNull(nullptr);
  SceneRef<Marker> noComponent(static_cast<Marker*>(nullptr));
  // This component was never added to an object, so there is no world or owner through which it
  // could be found, and a reference to it counts as unset.
  Marker unattached;
  SceneRef<Marker> toUnattached(&unattached);
  for (bool set : {none.IsSet(), fromNull.IsSet(), noComponent.IsSet(), toUnattached.IsSet()})
    EXPECT_FALSE(set);
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(noComponent.Get(), nullptr);
  EXPECT_EQ(toUnattached.Get(), nullptr);
  EXPECT_FALSE(none);
  EXPECT_EQ(none, fromNull);
  EXPECT_EQ(none.GetWorld(), nullptr);
  SceneObject* o = world.CreateObject("o");
  SceneRef<SceneObject> ref(o);
  EXPECT_NE(ref, none);
  // Reset makes the reference equal to a default one again, so nothing of the former target
  // remains in it.
  ref.Reset();
  EXPECT_EQ(ref, none);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(SceneRefTest, EqualityNamesTheTargetNotItsLiveness) {
  SceneObject* a = world.CreateObject("a");
  SceneObject* b = world.CreateObject("b");
  auto* ma = a->AddComponent<Marker>();
  SceneRef<SceneObject> a1(a), a2(a), b1(b);
  EXPECT_EQ(a1, a2);
  EXPECT_NE(a1, b1);
  EXPECT_TRUE(a1 == a);
  EXPECT_FALSE(a1 == b);
  SceneRef<Marker> m1(ma), m2(ma);
  EXPECT_EQ(m1, m2);
  EXPECT_TRUE(a1.Names(a));
  EXPECT_FALSE(a1.Names(b));
  EXPECT_FALSE(a1.Names(nullptr));
  // An empty reference names null, while one that is set does not.
  EXPECT_TRUE(SceneRef<SceneObject>().Names(nullptr));
  EXPECT_TRUE(m1.Names(ma));
  // Destroy only marks the object, so the pointer a may still be passed to Names on the next line.
  // After RunFrame it may not, and the last checks compare references alone.
  world.Destroy(a);
  EXPECT_TRUE(a1.Names(a));  // pending destroy: the pointer is still valid and still named
  RunFrame();
  EXPECT_EQ(a1, a2);  // still the same (dead) object
  EXPECT_EQ(m1, m2);
}

TEST_F(SceneRefTest, IdsAreNeverReusedSoADeadReferenceStaysDead) {
  std::set<ObjectId> objectIds;
  std::set<uint64_t> componentIds;
  std::vector<SceneRef<SceneObject>> dead;
  std::vector<SceneRef<Marker>> deadMarkers;
  for (int round = 0; round < 50; ++round) {
    SceneObject* o = world.CreateObject("o");
    auto* m = o->AddComponent<Marker>();
    // insert reports false in second when the value was already in the set, so a repeated id fails
    // in the round where it appears.
    EXPECT_TRUE(objectIds.insert(o->Id()).second) << "object id " << o->Id() << " reused";
    EXPECT_TRUE(componentIds.insert(m->Id()).second) << "component id " << m->Id() << " reused";
    dead.emplace_back(o);
    deadMarkers.emplace_back(m);
    // Even rounds use the deferred destroy and odd rounds the immediate one, 25 of each, so both
    // ways of dying are covered.
    if (round % 2 == 0)
      world.Destroy(o);
    else
      world.DestroyImmediate(o);
    RunFrame();
  }
  // New objects fill the world again (a fresh allocation may even land on an old address).
  for (int i = 0; i < 50; ++i) world.CreateObject("o")->AddComponent<Marker>();
  // The world now holds 50 new objects with markers. If ids were reused, or references compared
  // addresses, some of the old references could resolve to one of these.
  for (const auto& ref : dead) EXPECT_EQ(ref.Get(), nullptr);
  for (const auto& ref : deadMarkers) EXPECT_EQ(ref.Get(), nullptr);
}

}  // namespace
