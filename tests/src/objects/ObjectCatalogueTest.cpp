/*
 * Checks the catalogue of object templates and the pools that hand out copies of them. The
 * catalogue tests need no world: they work on identifier text, from formatting and group selection
 * to exact lookup and reading a JSON list. The pool tests share a fixture that makes inactive
 * template objects and a pool node; each test builds a catalogue from those entries and passes it,
 * with the node's transform, to the pools. Where objects are taken with GetObject3D, SetupFactory
 * has run first.
 */
#include "src/objects/ObjectCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Layers.h"
#include "src/objects/Object3DPools.h"
#include "tests/support/WorldFixture.h"

namespace {

using Game::ObjectCatalogue;

std::vector<std::string> Ids(const std::vector<const Game::ObjectTemplate*>& templates) {
  std::vector<std::string> out;
  for (const auto* t : templates) out.push_back(t->ID);
  return out;
}

// Three digits is a minimum width, not a cut-off: 3 is padded to 003 and 42 to 042, while 1000
// keeps its four digits.
TEST(ObjectCatalogueTest, IdentifiersHaveThreeDigitsAtLeast) {
  EXPECT_EQ(ObjectCatalogue::FormatID("1", 3), "[1]003");
  EXPECT_EQ(ObjectCatalogue::FormatID("11", 42), "[11]042");
  EXPECT_EQ(ObjectCatalogue::FormatID("2", 1000), "[2]1000");
}

TEST(ObjectCatalogueTest, GroupsMatchOnlyWithTheirBrackets) {
  // The identifiers are out of numeric order, and the results must keep the list's order: group 1
  // gives [1]003 before [1]001, so a lookup that sorted would fail here.
  const ObjectCatalogue catalogue = ObjectCatalogue::FromIds(
      {"[11]001", "[1]003", "[2]001", "[1]001", "[11]003", "[21]001", "[1]1000"});
  struct Row {
    const char* name;
    const char* group;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows = {
      {"1 never takes 11 or 21", "1", {"[1]003", "[1]001", "[1]1000"}},
      {"11 in catalogue order", "11", {"[11]001", "[11]003"}},
      {"2 not 21", "2", {"[2]001"}},
      {"absent group", "3", {}},
      {"a key is not a number prefix", "", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Ids(catalogue.GetTemplateObject3Ds(row.group)), row.expected);
  }
}

// Duplicates stay in the catalogue and count towards the total, which is why two [1]003 entries
// and one [11]003 make 3. Comparing addresses with Templates()[0] tells the first duplicate from
// the last, which equal identifiers could not. A missing last digit or a missing opening bracket
// finds nothing.
TEST(ObjectCatalogueTest, TemplateLookupIsExactAndTakesTheFirst) {
  const ObjectCatalogue catalogue = ObjectCatalogue::FromIds({"[1]003", "[11]003", "[1]003"});
  EXPECT_EQ(catalogue.GetTotalObject3D(), 3);
  EXPECT_EQ(catalogue.GetTemplateIDByIndex(1), "[11]003");
  EXPECT_EQ(catalogue.GetTemplateObject3D("[1]003"), &catalogue.Templates()[0]);
  EXPECT_EQ(catalogue.GetTemplateObject3D("[1]00"), nullptr);
  EXPECT_EQ(catalogue.GetTemplateObject3D("1]003"), nullptr);
}

TEST(ObjectCatalogueTest, CatalogueFileIdentifiersInFileOrder) {
  auto catalogue = ObjectCatalogue::ParseIds(
      R"([{"id":"[2]001","name":"cup"},{"id":"[1]001","recipe":{}}])", "Objects/catalogue.json");
  ASSERT_TRUE(catalogue.Ok()) << catalogue.ErrorMessage();
  EXPECT_EQ(catalogue->GetTemplateIDByIndex(0), "[2]001");
  EXPECT_EQ(catalogue->GetTemplateIDByIndex(1), "[1]001");

  // In turn: text that breaks off, an object where the list belongs, an identifier that is a
  // number, and an entry without one. Each must fail as a whole, with the path passed in named in
  // the message.
  for (const char* bad :
       {"[{\"id\":", "{\"id\":\"[1]001\"}", "[{\"id\":1}]", "[{\"name\":\"x\"}]"}) {
    SCOPED_TRACE(bad);
    auto result = ObjectCatalogue::ParseIds(bad, "Objects/catalogue.json");
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(result.ErrorMessage().find("Objects/catalogue.json"), std::string::npos);
  }
}

class Object3DPoolsTest : public testing_support::WorldFixture {
 protected:
  Object3DPoolsTest() {
    templates = world.CreateObject("Templates");
    poolNode = world.CreateObject("Pool");
    for (const char* id : {"[1]001", "[11]001"}) {
      engine::SceneObject* t = world.CreateObject(id, templates);
      // With the templates switched off, an object from the pool that reports itself active must
      // have been activated by the pools.
      t->SetActive(false);
      catalogue.push_back({id, t});
    }
  }

  engine::SceneObject* templates = nullptr;
  engine::SceneObject* poolNode = nullptr;
  std::vector<Game::ObjectTemplate> catalogue;
};

TEST_F(Object3DPoolsTest, ObjectsComeFromTheirIdentifiersPoolAndGoBackUnderThePoolNode) {
  const ObjectCatalogue objects(catalogue);
  Game::Object3DPools pools(objects, poolNode->GetTransform());
  pools.SetupFactory();
  pools.SetupFactory();  // a second set-up keeps what is there

  engine::Transform* a = pools.GetObject3D("[1]001");
  engine::Transform* b = pools.GetObject3D("[1]001");
  engine::Transform* other = pools.GetObject3D("[11]001");
  ASSERT_TRUE(a && b && other);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Object().Name(), "[1]001");
  EXPECT_EQ(other->Object().Name(), "[11]001");
  EXPECT_TRUE(a->Object().ActiveSelf());

  // b goes back before a, and a goes back twice. The repeat must not add a second entry, or the
  // count would be 3 and the same object could be handed out to two users. The two takes below
  // then return b first and a second.
  pools.StoreObject3D(*b, "[1]001");
  pools.StoreObject3D(*a, "[1]001");
  pools.StoreObject3D(*a, "[1]001");
  EXPECT_EQ(pools.StoredCount("[1]001"), 2u);
  EXPECT_EQ(pools.StoredCount("[11]001"), 0u);
  EXPECT_EQ(a->Parent(), &poolNode->GetTransform());
  EXPECT_FALSE(a->Object().ActiveSelf());

  EXPECT_EQ(pools.GetObject3D("[1]001"), b) << "oldest first";
  EXPECT_EQ(pools.GetObject3D("[1]001"), a);
  EXPECT_NE(pools.GetObject3D("[11]001"), other) << "other was never stored";
}

TEST_F(Object3DPoolsTest, UnknownIdentifierIsLoggedAndGivesNothing) {
  const ObjectCatalogue objects(catalogue);
  Game::Object3DPools pools(objects, poolNode->GetTransform());
  pools.SetupFactory();
  engine::LogCapture log;
  EXPECT_EQ(pools.GetObject3D("[9]001"), nullptr);
  EXPECT_TRUE(log.Contains("[9]001"));
  // An object stored under that identifier still comes back.
  engine::SceneObject* loose = world.CreateObject("Loose");
  // Storing needs no template, so this identifier gets a store of its own although the catalogue
  // does not know it.
  pools.StoreObject3D(loose->GetTransform(), "[9]001");
  EXPECT_EQ(pools.GetObject3D("[9]001"), &loose->GetTransform());
}

TEST_F(Object3DPoolsTest, DisplayCopiesLoseTheirPhysicsAndGoToTheUiLayer) {
  engine::RegisterPhysicsComponents();
  engine::SceneObject* t = catalogue[0].Object;
  t->SetLayer(engine::Layers::IdleObject);
  t->AddComponent<engine::RigidBody>();
  engine::SceneObject* model = world.CreateObject("Model", t);
  model->SetLayer(engine::Layers::IdleObject);
  model->AddComponent<engine::MeshCollider>();
  const ObjectCatalogue objects(catalogue);
  Game::Object3DPools pools(objects, poolNode->GetTransform());

  // SetupFactory has not been called here: display copies are made from the catalogue's template
  // directly. The collider sits on a child, so both the removal and the layer change have to reach
  // below the root.
  engine::SceneObject* copy = pools.CreateObject3D("[1]001");
  ASSERT_NE(copy, nullptr);
  RunFrame();  // removed components go at the end of the frame
  EXPECT_EQ(copy->Layer(), engine::Layers::UI);
  EXPECT_TRUE(copy->ActiveSelf());
  EXPECT_EQ(copy->GetComponent<engine::RigidBody>(), nullptr);
  engine::Transform* child = copy->GetTransform().GetChild(0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Object().Layer(), engine::Layers::UI);
  EXPECT_EQ(child->Object().GetComponent<engine::MeshCollider>(), nullptr);
  // The template keeps everything.
  EXPECT_NE(t->GetComponent<engine::RigidBody>(), nullptr);
  EXPECT_NE(model->GetComponent<engine::MeshCollider>(), nullptr);
  EXPECT_EQ(pools.StoredCount("[1]001"), 0u) << "display copies are not pooled";

  engine::LogCapture log;
  EXPECT_EQ(pools.CreateObject3D("[5]005"), nullptr);
  EXPECT_TRUE(log.Contains("[5]005"));
}

}  // namespace
