/*
 * Exercises the object factory directly: templates built from the model catalogue, copies handed
 * out for the board, and copies taken back into one pool per identifier. Board objects go round in
 * a circle. GetObject3D gives one, the test parents it to the board and uses it, StoreObject3D
 * switches it off and moves it under the pool node, and a later request for the same identifier
 * returns it. Display copies from CreateObject3D stay outside that circle. SetupFactory has to run
 * before anything is handed out, which the fixture does in its constructor.
 */
#include "src/flow/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/gameplay/GObject.h"
#include "tests/src/gameplay/CatalogueFixture.h"

namespace flow_test {
namespace {

using engine::Vector3;
using Game::GObject;

class ObjectFactoryTest : public gameplay_test::CatalogueFixture {
 protected:
  // `include` chooses by identifier which models get a template. Tests here use template indexes
  // up to 7, so the default filter has to let at least eight through.
  explicit ObjectFactoryTest(
      std::function<bool(std::string_view)> include = gameplay_test::FirstTwelve)
      : CatalogueFixture(std::move(include)), factory(catalogue, poolNode->GetTransform()) {
    factory.SetupFactory();
    board = world.CreateObject("Board");
    ground = world.CreateObject("Ground");
    ground->SetLayer(engine::Layers::Ground);
    // The box is 1 high and centred at -0.5, so its top face lies at y = -0.5 + 0.5 = 0. The
    // resting test measures against that height.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({50, 1, 50});
  }

  // An object of `id` from the factory, placed on the board as the play controller does.
  GObject* Take(const std::string& id, Vector3 position = {0, 1, 0}) {
    // Null means the factory refused the identifier. That is recorded as a failure and passed on,
    // so callers check the result before using it.
    engine::Transform* t = factory.GetObject3D(id);
    EXPECT_NE(t, nullptr) << id;
    if (!t) return nullptr;
    // The parent is set before the scale because a local scale counts relative to the parent: the
    // object ends up at scale 1 under the board.
    t->SetParent(&board->GetTransform());
    t->SetLocalScale(Vector3(1));
    t->SetPosition(position);
    return t->Object().GetComponent<GObject>();
  }

  // The layer expected on templates and on objects ready to be picked, both on the root and on its
  // model child.
  static int IdleLayer() { return engine::Layers::NameToLayer("IdleObject"); }

  // Built from the base fixture's catalogue and pool node. As a member of the derived class it is
  // made after the base's members and destroyed before them.
  Game::ObjectFactory factory;
  engine::SceneObject* board = nullptr;
  engine::SceneObject* ground = nullptr;
};

class WholeCatalogueTest : public ObjectFactoryTest {
 protected:
  // A null filter leaves nothing out, so each shipped model gets a template.
  WholeCatalogueTest() : ObjectFactoryTest(nullptr) {}
};

TEST_F(WholeCatalogueTest, TemplatesFollowTheModelCatalogue) {
  const auto& models = gameplay_test::ShippedModels();
  // Without this an empty catalogue would pass, as the loop below would have nothing to check.
  ASSERT_GT(models.Count(), 0u);
  ASSERT_EQ(factory.GetTotalObject3D(), static_cast<int>(models.Count()));
  EXPECT_FALSE(templatesRoot->ActiveInHierarchy()) << "templates must stay out of play";
  // Index i has to mean the same model in the factory, the catalogue and the shipped models, so
  // all three are walked together.
  for (int i = 0; i < factory.GetTotalObject3D(); ++i) {
    const Game::ObjectTemplate& t = catalogue.Templates()[static_cast<size_t>(i)];
    SCOPED_TRACE(t.ID);
    EXPECT_EQ(factory.GetTemplateIDByIndex(i), models.At(static_cast<size_t>(i)).Id);
    ASSERT_NE(t.Object, nullptr);
    auto* g = t.Object->GetComponent<GObject>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ID, t.ID);
    EXPECT_EQ(t.Object->Layer(), IdleLayer());
    EXPECT_NE(t.Object->GetComponent<engine::RigidBody>(), nullptr);
    // A template has two levels: the root carries GObject and the rigid body, and its first child
    // carries the mesh renderer and the collider. The other tests reach the model through child 0
    // too.
    ASSERT_GE(t.Object->GetTransform().ChildCount(), 1u);
    engine::SceneObject& model = t.Object->GetTransform().GetChild(0)->Object();
    EXPECT_EQ(model.Layer(), IdleLayer());
    auto* renderer = model.GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetMesh(), nullptr);
    EXPECT_GT(renderer->GetMesh()->TriangleCount(), 0u);
    auto* collider = model.GetComponent<engine::ConvexHullCollider>();
    ASSERT_NE(collider, nullptr);
    ASSERT_NE(collider->Hull(), nullptr);
    EXPECT_FALSE(collider->Hull()->Points.empty());
    EXPECT_LE(collider->Hull()->Points.size(), engine::ConvexHull::DefaultMaxPoints);
  }
}

TEST_F(ObjectFactoryTest, CatalogueQueriesByIndexAndGroup) {
  auto group = factory.GetTemplateObject3Ds("1");
  ASSERT_FALSE(group.empty());
  // With 0 as the start position rfind tries only the beginning of the text, so the result 0 means
  // "starts with": "[1]001" gives 0, while "[10]001" gives npos.
  for (const auto* t : group) EXPECT_EQ(t->ID.rfind("[1]", 0), 0u) << t->ID;
  EXPECT_TRUE(factory.GetTemplateObject3Ds("no-such-group").empty());

  engine::LogCapture log;
  EXPECT_EQ(factory.GetTemplateIDByIndex(-1), "");
  // Valid indexes end at the total minus one, so the total is the first one past the end: with 12
  // templates, 11 is the last good index and 12 gives an empty text.
  EXPECT_EQ(factory.GetTemplateIDByIndex(factory.GetTotalObject3D()), "");
  EXPECT_TRUE(log.Contains("catalogue index"));
}

TEST_F(ObjectFactoryTest, CopiesKeepTheirIdentityAndShareTheTemplateMeshes) {
  const Game::ObjectTemplate& t = catalogue.Templates()[3];
  GObject* obj = Take(t.ID);
  ASSERT_NE(obj, nullptr);
  EXPECT_NE(&obj->Object(), t.Object);
  EXPECT_EQ(obj->ID, t.ID);
  EXPECT_TRUE(obj->Object().ActiveInHierarchy());

  engine::SceneObject& model = obj->GetTransform().GetChild(0)->Object();
  engine::SceneObject& templateModel = t.Object->GetTransform().GetChild(0)->Object();
  // Pointers are compared, not contents: a copy with an equal mesh of its own would fail.
  EXPECT_EQ(model.GetComponent<engine::MeshRenderer>()->GetMesh(),
            templateModel.GetComponent<engine::MeshRenderer>()->GetMesh());
  EXPECT_EQ(model.GetComponent<engine::ConvexHullCollider>()->Hull(),
            templateModel.GetComponent<engine::ConvexHullCollider>()->Hull());
  // Its parts are its own, not the template's.
  EXPECT_EQ(obj->Body(), obj->Object().GetComponent<engine::RigidBody>());
  EXPECT_EQ(obj->ObjectCollider(), model.GetComponent<engine::ConvexHullCollider>());

  // In physics it has the model's size at the board's scale, and it fits a unit cube in the
  // holder.
  engine::Aabb bounds = obj->Bounds();
  ASSERT_FALSE(bounds.IsEmpty());
  // Model 3 is compared with template 3, which holds only while the filter keeps the first four
  // models in order, with none skipped.
  const engine::Aabb& modelBounds = gameplay_test::ShippedModels().ModelAt(3).Bounds;
  const float scale = Game::BoardObjectTemplates::ModelScale;
  float largest = std::max({modelBounds.Size().x, modelBounds.Size().y, modelBounds.Size().z});
  EXPECT_NEAR(std::max({bounds.Size().x, bounds.Size().y, bounds.Size().z}), largest * scale, 0.1f);
  // The largest side alone decides the scale, so proportions are kept. A largest side of 2.5 on
  // the board gives 1 / 2.5 = 0.4, and 2.5 * 0.4 = 1 in the holder.
  EXPECT_NEAR(obj->ScaleInHolder(), 1.0f / (largest * scale), 1e-3f);

  // It falls onto the ground and comes to rest there.
  RunSeconds(3);
  EXPECT_NEAR(obj->Bounds().Min.y, 0, 0.1f);
}

TEST_F(ObjectFactoryTest, PoolsHandOutNewObjectsThenTheStoredOnesOldestFirst) {
  const std::string id = catalogue.Templates()[0].ID;
  GObject* a = Take(id);
  GObject* b = Take(id);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);

  factory.StoreObject3D(&a->GetTransform());
  factory.StoreObject3D(&b->GetTransform());
  factory.StoreObject3D(&b->GetTransform());  // twice: still stored once
  EXPECT_EQ(factory.Pools().StoredCount(id), 2u);
  for (GObject* o : {a, b}) {
    EXPECT_FALSE(o->Object().ActiveSelf());
    EXPECT_EQ(o->GetTransform().Parent(), &poolNode->GetTransform());
  }
  // The pool holds a, then b, and the one stored first leaves first.
  EXPECT_EQ(Take(id), a);
  EXPECT_EQ(Take(id), b);
  // The pool is empty by now, so a new object has to be made. Had the repeated store put b in
  // twice, b would come out again here while already in use.
  GObject* c = Take(id);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(factory.Pools().StoredCount(id), 0u);
}

TEST_F(ObjectFactoryTest, StoredObjectsComeBackAsTouchableBoardObjectsAtRest) {
  struct Row {
    const char* name;
    std::function<void(GObject&)> use;
  };
  // Each row leaves the object in a different used state, and nothing of that state may be left
  // when it is handed out again.
  const Row rows[] = {
      {"shrunk by a collection", [](GObject& o) { o.GetTransform().SetLocalScale(Vector3(0.1f)); }},
      {"kinematic in the holder",
       [](GObject& o) {
         o.OnUsed();
         o.OnIdle();
       }},
      {"highlighted under the finger", [](GObject& o) { o.EnableHighlight(true); }},
      {"flying to a slot",
       [](GObject& o) {
         o.OnUsed();
         // The callback fails the test if it runs at all. The object is stored five frames into
         // the flight, so the flight has to last longer than that and storing has to drop the
         // callback.
         o.PrepareAddToHolder({0, 1, -30}, [] { ADD_FAILURE() << "arrival after storing"; });
       }},
      {"thrown out of the holder",
       [](GObject& o) {
         o.OnReset();
         o.ApplyVelocity({0, 0, 10});
       }},
  };
  // One identifier for all rows: the first row makes the object, and the later ones get the same
  // object back from the pool.
  const std::string id = catalogue.Templates()[5].ID;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GObject* obj = Take(id, {0, 0.6f, 0});
    ASSERT_NE(obj, nullptr);
    RunFrames(2);
    row.use(*obj);
    RunFrames(5);
    factory.StoreObject3D(&obj->GetTransform());

    // It has to be the very same object, or the checks below would look at a new one that was
    // never used.
    ASSERT_EQ(Take(id, {0, 0.6f, 0}), obj);
    EXPECT_EQ(obj->GetTransform().LocalScale(), Vector3(1));
    EXPECT_FALSE(obj->Body()->IsKinematic());
    EXPECT_FALSE(obj->IsAnimation);
    EXPECT_FALSE(obj->HasArrivalCallback());
    EXPECT_FALSE(obj->IsHighlighted());
    EXPECT_TRUE(obj->ObjectCollider()->Enabled());
    EXPECT_EQ(obj->Object().Layer(), IdleLayer());
    engine::SceneObject& model = obj->GetTransform().GetChild(0)->Object();
    EXPECT_EQ(model.Layer(), IdleLayer());
    EXPECT_FALSE(model.GetComponent<engine::MeshRenderer>()->Outlined);
    RunFrames(40);  // no tween left to change its size, no velocity kept from before
    EXPECT_EQ(obj->GetTransform().LocalScale(), Vector3(1));
    Vector3 v = obj->Body()->Velocity();
    // Only sideways speed counts, since gravity may still be moving the object up or down. The
    // throw above gave 10 along z, far over the limit of 0.5.
    EXPECT_LT(std::abs(v.x) + std::abs(v.z), 0.5f);
    // Back into the pool, so that the next row's Take finds it.
    factory.StoreObject3D(&obj->GetTransform());
  }
}

TEST_F(ObjectFactoryTest, DisplayCopiesHaveNoPhysicsAndStayOutOfThePools) {
  const std::string id = catalogue.Templates()[7].ID;
  engine::SceneObject* copy = factory.CreateObject3D(id);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_EQ(copy->Layer(), engine::Layers::UI);
  RunFrame();  // removed components go at the end of the frame
  EXPECT_EQ(copy->GetComponent<engine::RigidBody>(), nullptr);
  engine::SceneObject& model = copy->GetTransform().GetChild(0)->Object();
  EXPECT_EQ(model.Layer(), engine::Layers::UI);
  EXPECT_EQ(model.GetComponent<engine::Collider>(), nullptr);
  ASSERT_NE(model.GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_NE(model.GetComponent<engine::MeshRenderer>()->GetMesh(), nullptr);
  // The copy loses its physics but keeps its GObject, so its identifier can still be read.
  EXPECT_EQ(copy->GetComponent<GObject>()->ID, id);
  EXPECT_EQ(factory.Pools().StoredCount(id), 0u);
}

TEST_F(ObjectFactoryTest, UnknownIdentifiersGiveAClearErrorAndNoObject) {
  // Compared at the end of the failed requests, so that a half-made object left in the world by
  // one of them would show up.
  const size_t objectsBefore = world.ObjectCount();
  {
    engine::LogCapture log;
    EXPECT_EQ(factory.GetObject3D("[zz]001"), nullptr);
    EXPECT_TRUE(log.Contains("[zz]001")) << "the log names the identifier";
  }
  {
    engine::LogCapture log;
    EXPECT_EQ(factory.GetObject3D("[zz]001"), nullptr);  // asked again: still named
    EXPECT_TRUE(log.Contains("[zz]001"));
  }
  {
    engine::LogCapture log;
    EXPECT_EQ(factory.CreateObject3D("[zz]001"), nullptr);
    EXPECT_TRUE(log.Contains("[zz]001"));
  }
  EXPECT_EQ(world.ObjectCount(), objectsBefore);

  // Something that is not a board object is not taken in.
  engine::SceneObject* stranger = world.CreateObject("Stranger", board);
  // The stranger has no GObject. Being refused must leave it as it was: active and still under the
  // board.
  engine::LogCapture log;
  factory.StoreObject3D(&stranger->GetTransform());
  factory.StoreObject3D(nullptr);
  EXPECT_TRUE(log.Contains("Stranger"));
  EXPECT_TRUE(stranger->ActiveSelf());
  EXPECT_EQ(stranger->GetTransform().Parent(), &board->GetTransform());
}

TEST_F(ObjectFactoryTest, NothingIsHandedOutBeforeSetup) {
  // A second factory on the same catalogue and pool node, with SetupFactory not yet called.
  Game::ObjectFactory fresh(catalogue, poolNode->GetTransform());
  engine::LogCapture log;
  EXPECT_EQ(fresh.GetObject3D(catalogue.Templates()[0].ID), nullptr);
  EXPECT_TRUE(log.Contains("SetupFactory"));
  fresh.SetupFactory();
  fresh.SetupFactory();  // a second set-up changes nothing
  engine::Transform* t = fresh.GetObject3D(catalogue.Templates()[0].ID);
  ASSERT_NE(t, nullptr);
  fresh.StoreObject3D(t);
  // Set up again with an object in store: the count of 1 below shows that the pools were not
  // emptied or rebuilt.
  fresh.SetupFactory();
  EXPECT_EQ(fresh.Pools().StoredCount(catalogue.Templates()[0].ID), 1u);
}

}  // namespace
}  // namespace flow_test
