#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "engine/models/Geometry.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/templates/Instantiator.h"
#include "tests/engine/physics/PhysicsTestScene.h"

using namespace engine;

namespace {

class PhysicsCopyTest : public physics_test::PhysicsFixture {
 protected:
  PhysicsCopyTest() { RegisterPhysicsComponents(); }
};

// Pools copy a hidden template object for every board object; the copy must collide and
// be hit by rays with the template's own shape, although no field carries the shape.
TEST_F(PhysicsCopyTest, CopiesOfALiveObjectKeepTheirSharedShapes) {
  WalledFloor(3);
  auto mesh = std::make_shared<const Mesh>(geometry::Box({0.6f, 0.6f, 0.6f}));
  std::array<Vector3, 8> corners;
  for (int i = 0; i < 8; ++i)
    corners[static_cast<size_t>(i)] = {i & 1 ? 0.3f : -0.3f, i & 2 ? 0.3f : -0.3f,
                                       i & 4 ? 0.3f : -0.3f};
  auto hull = std::make_shared<const ConvexHull>(ConvexHull::FromPoints(corners));

  struct Row {
    const char* name;
    void (*addShape)(SceneObject*, const std::shared_ptr<const Mesh>&,
                     const std::shared_ptr<const ConvexHull>&);
  } rows[] = {
      {"convex mesh collider",
       [](SceneObject* o, const auto& m, const auto&) {
         auto* c = o->AddComponent<MeshCollider>();
         c->SetConvex(true);
         c->SetSharedMesh(m);
       }},
      {"hull collider", [](SceneObject* o, const auto&,
                           const auto& h) { o->AddComponent<ConvexHullCollider>()->SetHull(h); }},
  };
  float x = -1.5f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SceneObject* original = world.CreateObject("template");
    original->SetLayer(Layers::IdleObject);
    row.addShape(original, mesh, hull);
    original->AddComponent<RigidBody>();
    original->SetActive(false);

    SceneObject* copy = Instantiator::Instantiate(*original, nullptr);
    copy->SetActive(true);
    copy->GetTransform().SetPosition({x, 2, 0});
    RunSeconds(3);
    // Resting on the ground (top at y = 0) with its half-height of 0.3, not fallen through.
    EXPECT_NEAR(copy->GetTransform().Position().y, 0.3f, 0.05f);
    auto hit = Physics().Raycast(Ray({x, 5, 0}, {0, -1, 0}), 100, Layers::GetMask({"IdleObject"}));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->Collider->Object(), copy);
    x += 3;
  }
}

}  // namespace
