/*
 * Checks how ObjectPool hands out scene objects and components. Get returns the element stored
 * longest and switches it on, or copies the template when the store is empty; Store switches an
 * element off and queues it. The fixture builds one inactive template with a child and a marker
 * component, and each test makes its own pool over it, over its marker or over no template at all.
 */
#include "src/core/ObjectPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "tests/support/WorldFixture.h"

namespace {

using engine::SceneObject;
using Game::ObjectPool;

// Carries no data; finding it on a copy shows that components are copied, and it serves as the
// element type of the component pool.
class PoolMarker : public engine::Component {
  VELMOTH_COMPONENT(PoolMarker)
};

class ObjectPoolTest : public testing_support::WorldFixture {
 protected:
  ObjectPoolTest() {
    engine::ComponentRegistry::Instance().Register<PoolMarker>();
    holder = world.CreateObject("Templates");
    sample = world.CreateObject("Sample", holder);
    world.CreateObject("Model", sample);
    sample->AddComponent<PoolMarker>();
    // With the template inactive, an active copy proves that Get does the switching on.
    sample->SetActive(false);  // templates sit unused
  }

  SceneObject* holder = nullptr;
  SceneObject* sample = nullptr;
};

TEST_F(ObjectPoolTest, EmptyPoolCopiesTheTemplateUnderItsParent) {
  ObjectPool<SceneObject> pool(sample);
  SceneObject* a = pool.Get();
  SceneObject* b = pool.Get();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a, sample);
  for (SceneObject* copy : {a, b}) {
    EXPECT_TRUE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetTransform().Parent(), &holder->GetTransform());
    // The one child is the copied "Model".
    EXPECT_EQ(copy->GetTransform().Children().size(), 1u) << "the whole tree is copied";
    EXPECT_NE(copy->GetComponent<PoolMarker>(), nullptr);
  }
  EXPECT_FALSE(sample->ActiveSelf()) << "the template itself is never handed out";
}

TEST_F(ObjectPoolTest, StoredElementsComeBackOldestFirst) {
  ObjectPool<SceneObject> pool(sample);
  std::vector<SceneObject*> out = {pool.Get(), pool.Get(), pool.Get()};
  // Storing in the order of `out` fixes the order expected below: first stored, first returned.
  for (SceneObject* o : out) pool.Store(o);
  for (SceneObject* o : out) EXPECT_FALSE(o->ActiveSelf());
  EXPECT_EQ(pool.Count(), 3u);

  for (SceneObject* expected : out) {
    SceneObject* got = pool.Get();
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(got->ActiveSelf());
  }
  EXPECT_EQ(pool.Count(), 0u);
  SceneObject* fresh = pool.Get();
  // Compares with all three earlier elements, since any of them coming back would mean that the
  // pool still held one it had given away.
  EXPECT_EQ(std::set<SceneObject*>(out.begin(), out.end()).count(fresh), 0u)
      << "an empty store makes a new copy";
}

// The order a, b, a must leave two entries with a still in front. A duplicate entry would let the
// third Get hand out a while its first taker still uses it.
TEST_F(ObjectPoolTest, StoringTwiceKeepsOneEntry) {
  ObjectPool<SceneObject> pool(sample);
  SceneObject* a = pool.Get();
  SceneObject* b = pool.Get();
  pool.Store(a);
  pool.Store(b);
  pool.Store(a);  // a second store of the same element is ignored
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.Get(), a);
  EXPECT_EQ(pool.Get(), b);
  SceneObject* c = pool.Get();
  EXPECT_NE(c, a) << "a was handed out once only";
  EXPECT_NE(c, b);
}

TEST_F(ObjectPoolTest, ComponentPoolsHandOutTheComponentOfEachCopy) {
  auto* marker = sample->GetComponent<PoolMarker>();
  // The pool is keyed on the component, yet storing and getting switch the whole object that
  // carries it.
  ObjectPool<PoolMarker> pool(marker);
  PoolMarker* a = pool.Get();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, marker);
  EXPECT_TRUE(a->Object().ActiveSelf());
  pool.Store(a);
  EXPECT_FALSE(a->Object().ActiveSelf());
  EXPECT_EQ(pool.Get(), a);
}

TEST_F(ObjectPoolTest, WithoutATemplateOnlyStoredElementsComeBack) {
  ObjectPool<SceneObject> pool(nullptr);
  SceneObject* loose = world.CreateObject("Loose");
  pool.Store(loose);
  EXPECT_EQ(pool.Get(), loose);
  // Capturing starts after the successful Get, so the message can only come from the call on the
  // empty store.
  engine::LogCapture log;
  EXPECT_EQ(pool.Get(), nullptr);
  EXPECT_TRUE(log.Contains("no template"));
}

TEST_F(ObjectPoolTest, ElementsDestroyedWhileStoredAreSkipped) {
  ObjectPool<SceneObject> pool(sample);
  SceneObject* a = pool.Get();
  SceneObject* b = pool.Get();
  pool.Store(a);
  pool.Store(b);
  // The destroyed element is the older one, so Get would reach it first and has to pass over it to
  // return b.
  world.Destroy(a);
  RunFrame();  // deferred destroys run at the end of the frame
  EXPECT_EQ(pool.Get(), b);
}

}  // namespace
