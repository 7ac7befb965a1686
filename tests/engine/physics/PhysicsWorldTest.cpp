#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/models/Mesh.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using engine::Layers;
using engine::Ray;
using engine::RigidBody;

std::vector<Vector3> CubePoints(float half) {
  std::vector<Vector3> pts;
  for (int i = 0; i < 8; ++i)
    pts.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
  return pts;
}

// An irregular blob of points, like a generated model's hull.
std::vector<Vector3> BlobPoints(int count, float radius, uint32_t seed) {
  std::vector<Vector3> pts;
  uint32_t s = seed;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < count; ++i) {
    Vector3 d{next() * 2 - 1, next() * 2 - 1, next() * 2 - 1};
    if (glm::length(d) < 1e-3f) continue;
    pts.push_back(glm::normalize(d) * radius * (0.7f + 0.3f * next()));
  }
  return pts;
}

engine::Mesh CubeMesh(float half) {
  engine::Mesh m;
  for (const Vector3& p : CubePoints(half)) m.Vertices.push_back({p});
  m.Indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
               2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  m.RecalculateBounds();
  return m;
}

class PhysicsWorldTest : public PhysicsFixture {};

TEST_F(PhysicsWorldTest, DroppedBodiesComeToRestInsideTheWalls) {
  struct Row {
    const char* name;
    std::function<void(engine::SceneObject*)> addShape;
  };
  auto hull = std::make_shared<engine::ConvexHull>(
      engine::ConvexHull::FromPoints(BlobPoints(40, 0.35f, 7)));
  auto cube = std::make_shared<engine::Mesh>(CubeMesh(0.25f));
  const std::vector<Row> rows = {
      {"box",
       [](auto* o) {
         o->template AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.3f, 0.4f});
       }},
      {"sphere",
       [](auto* o) { o->template AddComponent<engine::SphereCollider>()->SetRadius(0.25f); }},
      {"capsule",
       [](auto* o) {
         auto* c = o->template AddComponent<engine::CapsuleCollider>();
         c->SetRadius(0.15f);
         c->SetHeight(0.7f);
       }},
      {"convex hull",
       [&](auto* o) { o->template AddComponent<engine::ConvexHullCollider>()->SetHull(hull); }},
      {"convex mesh",
       [&](auto* o) {
         auto* c = o->template AddComponent<engine::MeshCollider>();
         c->SetConvex(true);
         c->SetSharedMesh(cube);
       }},
  };
  for (bool freeze : {true, false}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(freeze ? "resting bodies freeze" : "piles sleep as a whole");
      Physics().SetFreezeRestingBodies(freeze);
      // Each row in its own scene so piles do not mix.
      for (auto* root : world.Roots()) world.DestroyImmediate(root);
      WalledFloor(1.5f);
      std::vector<RigidBody*> bodies;
      for (int i = 0; i < 12; ++i) {
        auto* o = world.CreateObject("Piece");
        o->GetTransform().SetPosition(
            {-1.0f + 0.6f * (i % 4), 1.0f + 0.7f * (i / 4), -0.5f + 0.3f * (i % 3)});
        o->GetTransform().SetEulerAngles({17.0f * i, 40.0f * i, 9.0f * i});
        row.addShape(o);
        auto* rb = o->AddComponent<RigidBody>();
        rb->SetVelocity({3.0f * ((i % 3) - 1), 0, 2.0f * ((i % 2) * 2 - 1)});
        bodies.push_back(rb);
      }
      RunSeconds(8);
      for (RigidBody* rb : bodies) {
        Vector3 p = rb->GetTransform().Position();
        EXPECT_LT(std::fabs(p.x), 1.5f);
        EXPECT_LT(std::fabs(p.z), 1.5f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 2.5f);
        EXPECT_TRUE(rb->IsSleeping()) << "still moving at " << glm::length(rb->Velocity());
      }
      EXPECT_EQ(Physics().AwakeBodyCount(), 0u);
    }
  }
}

// Bodies collide with a reduced copy of a detailed hull; it must still carry them at the
// height of their real outline, neither sunk into the floor nor floating above it.
TEST_F(PhysicsWorldTest, DetailedHullsRestOnTheirOutline) {
  struct Row {
    const char* name;
    int points;
    float radius;
    bool asMesh;
  };
  const std::vector<Row> rows = {
      {"hull of 64 points", 200, 0.4f, false},
      {"small hull of 40 points", 40, 0.15f, false},
      {"convex mesh of 300 vertices", 300, 0.5f, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (auto* root : world.Roots()) world.DestroyImmediate(root);
    WalledFloor(2.0f);
    auto hull = std::make_shared<engine::ConvexHull>(
        engine::ConvexHull::FromPoints(BlobPoints(row.points, row.radius, 11)));
    auto mesh = std::make_shared<engine::Mesh>();
    for (const Vector3& p : BlobPoints(row.points, row.radius, 11)) mesh->Vertices.push_back({p});
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 4; ++i) {
      auto* o = world.CreateObject("Piece");
      // Far enough apart that none leans on another.
      o->GetTransform().SetPosition({i % 2 ? 0.7f : -0.7f, 0.6f + 0.3f * i, i / 2 ? 0.7f : -0.7f});
      o->GetTransform().SetEulerAngles({31.0f * i, 57.0f * i, 13.0f * i});
      if (row.asMesh) {
        auto* c = o->AddComponent<engine::MeshCollider>();
        c->SetConvex(true);
        c->SetSharedMesh(mesh);
      } else {
        o->AddComponent<engine::ConvexHullCollider>()->SetHull(hull);
      }
      bodies.push_back(o->AddComponent<RigidBody>());
    }
    RunSeconds(5);
    const std::vector<Vector3> outline = BlobPoints(row.points, row.radius, 11);
    for (RigidBody* rb : bodies) {
      const engine::Transform& t = rb->GetTransform();
      float lowest = 1e9f;
      for (const Vector3& p : outline) lowest = std::min(lowest, (t.Rotation() * p).y);
      float gap = t.Position().y + lowest;
      EXPECT_TRUE(rb->IsSleeping());
      // The reduced hull lies inside the outline and its margin (at most 0.04) outside.
      EXPECT_GT(gap, -0.06f * row.radius - 0.01f);
      EXPECT_LT(gap, 0.05f);
    }
  }
}

// A body's bounds follow its turned points, not its turned local box, so the broadphase
// pairs only bodies that may touch.
TEST_F(PhysicsWorldTest, HullBoundsHugTheTurnedHull) {
  // A flat diamond: turned 45 degrees about Z it is a square of half-width 0.71, while its
  // turned local box (2 x 2) spans 2.83.
  std::vector<Vector3> diamond = {{1, 0, 0},  {-1, 0, 0},   {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 0.1f}, {0, 0, -0.1f}};
  auto hull = std::make_shared<engine::ConvexHull>(engine::ConvexHull::FromPoints(diamond));
  for (bool dynamic : {false, true}) {
    SCOPED_TRACE(dynamic ? "body" : "static");
    auto* o = world.CreateObject("Diamond");
    o->GetTransform().SetPosition({0, 5, 0});
    o->GetTransform().SetEulerAngles({0, 0, 45});
    auto* collider = o->AddComponent<engine::ConvexHullCollider>();
    collider->SetHull(hull);
    if (dynamic) o->AddComponent<RigidBody>()->SetKinematic(true);
    engine::Aabb bounds = collider->Bounds();
    float half = std::sqrt(0.5f);
    EXPECT_NEAR(bounds.Size().x, 2 * half, 0.1f);
    EXPECT_NEAR(bounds.Size().y, 2 * half, 0.1f);
    EXPECT_NEAR(bounds.Center().y, 5, 1e-3f);
    world.DestroyImmediate(o);
  }
}

TEST_F(PhysicsWorldTest, RaysSeeOnlyTheLayersOfTheirMask) {
  StaticBox("NearDefault", {0, 0, 5}, {1, 1, 1}, Layers::Default);
  auto* idle = StaticBox("FarIdle", {0, 0, 10}, {1, 1, 1}, Layers::IdleObject);
  auto* ground = StaticBox("Ground", {0, 0, 20}, {4, 4, 1}, Layers::Ground);
  struct Row {
    const char* name;
    uint32_t mask;
    const char* expected;  // null: no hit
    float distance;
  };
  const std::vector<Row> rows = {
      {"all layers", Layers::All, "NearDefault", 4.5f},
      {"idle only skips the nearer default box", Layers::GetMask({"IdleObject"}), "FarIdle", 9.5f},
      {"ground only", Layers::GetMask({"Ground"}), "Ground", 19.5f},
      {"idle or ground", Layers::GetMask({"IdleObject", "Ground"}), "FarIdle", 9.5f},
      {"a layer nobody is on", Layers::GetMask({"Holder"}), nullptr, 0},
      {"empty mask", 0, nullptr, 0},
  };
  Ray ray({0, 0, 0}, {0, 0, 1});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto hit = Physics().Raycast(ray, 1000, row.mask);
    if (!row.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider->Object().Name(), row.expected);
    EXPECT_NEAR(hit->Distance, row.distance, 1e-3f);
    EXPECT_NEAR(hit->Point.z, row.distance, 1e-3f);
    EXPECT_NEAR(hit->Normal.z, -1, 1e-3f);
    EXPECT_EQ(hit->Rigidbody, nullptr);
    EXPECT_EQ(hit->Transform, &hit->Collider->GetTransform());
  }
  // Distance limits the ray; RaycastAll lists every hit nearest first.
  EXPECT_FALSE(Physics().Raycast(ray, 4, Layers::All).has_value());
  auto all = Physics().RaycastAll(ray, 1000, Layers::All);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].Collider->Object().Name(), "FarIdle");
  EXPECT_EQ(all[2].Collider->Object().Name(), "Ground");
  // Inactive objects and a zero direction are never hit.
  idle->SetActive(false);
  EXPECT_FALSE(Physics().Raycast(ray, 1000, Layers::GetMask({"IdleObject"})).has_value());
  EXPECT_FALSE(Physics().Raycast(Ray({0, 0, 0}, {0, 0, 0}), 1000, Layers::All).has_value());
  // The static facade reads the current world.
  auto viaFacade = engine::Physics::Raycast(ray, 1000, Layers::GetMask({"Ground"}));
  ASSERT_TRUE(viaFacade.has_value());
  EXPECT_EQ(viaFacade->Collider->Object().Name(), ground->Name());
}

TEST_F(PhysicsWorldTest, RayTellsWhichChildColliderOfACompoundItHit) {
  auto* root = world.CreateObject("Body");
  root->SetLayer(Layers::DragObject);
  root->GetTransform().SetPosition({0, 0, 10});
  auto* rb = root->AddComponent<RigidBody>();
  rb->SetKinematic(true);
  auto* a = world.CreateObject("Left", root);
  a->SetLayer(Layers::DragObject);
  a->GetTransform().SetLocalPosition({-2, 0, 0});
  a->AddComponent<engine::BoxCollider>();
  auto* b = world.CreateObject("Right", root);
  b->SetLayer(Layers::IdleObject);
  b->GetTransform().SetLocalPosition({2, 0, 0});
  b->AddComponent<engine::BoxCollider>();

  auto left = Physics().Raycast(Ray({-2, 0, 0}, {0, 0, 1}), 100, Layers::All);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(&left->Collider->Object(), a);
  EXPECT_EQ(left->Rigidbody, rb);
  EXPECT_EQ(left->Transform, &root->GetTransform());
  EXPECT_EQ(left->Collider->AttachedRigidbody(), rb);
  // Each child answers to its own layer.
  EXPECT_FALSE(Physics().Raycast(Ray({-2, 0, 0}, {0, 0, 1}), 100, Layers::GetMask({"IdleObject"})));
  auto right = Physics().Raycast(Ray({2, 0, 0}, {0, 0, 1}), 100, Layers::GetMask({"IdleObject"}));
  ASSERT_TRUE(right.has_value());
  EXPECT_EQ(&right->Collider->Object(), b);
  EXPECT_NEAR(right->Distance, 9.5f, 1e-3f);
  // World bounds of one child of the compound.
  engine::Aabb bounds = right->Collider->Bounds();
  EXPECT_NEAR(bounds.Center().x, 2, 1e-3f);
  EXPECT_NEAR(bounds.Center().z, 10, 1e-3f);
  EXPECT_NEAR(bounds.Size().y, 1, 0.05f);
}

// A body's sweep finds the first collider it would touch along the direction, at the
// distance of the gap, and passes through itself, triggers and layers it ignores.
TEST_F(PhysicsWorldTest, SweepTestFindsWhatABodyWouldTouchFirst) {
  Physics().IgnoreLayerCollision(Layers::DragObject, Layers::Holder);
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::Ground);
  StaticBox("Ignored", {0, 2.5f, 0}, {2, 1, 2}, Layers::Holder);
  StaticBox("Trigger", {0, 3.25f, 0}, {2, 0.5f, 2})
      ->GetComponent<engine::BoxCollider>()
      ->SetTrigger(true);
  RigidBody* lying = DynamicBox("Lying", {3, 0.5f, 0}, {1, 1, 1});
  RigidBody* floating = DynamicBox("Floating", {0, 4, 0}, {1, 1, 1}, Layers::DragObject);
  floating->SetUseGravity(false);
  struct Row {
    const char* name;
    RigidBody* body;
    Vector3 direction;
    float maxDistance;
    const char* hit;  // nullptr: nothing within maxDistance
    float distance;
    float normalY;  // of the surface hit
  };
  const std::vector<Row> rows = {
      {"lying on the floor, straight down", lying, {0, -1, 0}, 0.02f, "Floor", 0, 1},
      // Sliding along the floor does not run into it.
      {"lying on the floor, sideways", lying, {1, 0, 0}, 5, nullptr, 0, 0},
      // Its top is at 1; the block above the floating one's column starts at 2.
      {"lying, up and across", lying, {-3, 1.5f, 0}, 5, "Ignored", 2.24f, -1},
      // Its bottom is at 3.5: the trigger and the ignored block lie between it and the floor.
      {"floating, too short a sweep", floating, {0, -1, 0}, 3, nullptr, 0, 0},
      {"floating, long enough", floating, {0, -1, 0}, 5, "Floor", 3.5f, 1},
      {"floating, direction not of unit length", floating, {0, -10, 0}, 5, "Floor", 3.5f, 1},
  };
  RunFrame();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto hit = Physics().SweepTest(*row.body, row.direction, row.maxDistance);
    if (!row.hit) {
      EXPECT_FALSE(hit.has_value()) << "hit " << hit->Collider->Object().Name();
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider->Object().Name(), row.hit);
    EXPECT_NEAR(hit->Distance, row.distance, 0.05f);
    EXPECT_NEAR(hit->Normal.y, row.normalY, 0.1f);
  }
  EXPECT_FALSE(Physics().SweepTest(*lying, {0, 0, 0}, 1).has_value());
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsItsTransformAndPushes) {
  StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, Layers::Ground);
  RigidBody* pusher = DynamicBox("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
  pusher->SetKinematic(true);
  RigidBody* crate = DynamicBox("Crate", {0, 0.5f, 0}, {1, 1, 1});
  RunSeconds(0.5f);
  for (int i = 0; i < 120; ++i) {
    // Moved by game code each frame, 3 units per second along +X.
    pusher->GetTransform().Translate({0.05f, 0, 0});
    RunFrame();
  }
  Vector3 p = pusher->GetTransform().Position();
  EXPECT_NEAR(p.x, 3, 1e-4f);  // physics never moves a kinematic body on its own
  EXPECT_NEAR(p.y, 0.5f, 1e-4f);
  EXPECT_GT(crate->GetTransform().Position().x, 3.4f);  // pushed ahead of it
  auto hit = Physics().Raycast(Ray({3, 5, 0}, {0, -1, 0}), 100, Layers::All);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->Rigidbody, pusher);

  // MovePosition takes effect in the next step, and the transform follows.
  pusher->MovePosition({3, 0.5f, 6});
  EXPECT_NEAR(pusher->GetTransform().Position().z, 0, 1e-5f);
  RunFrame();
  EXPECT_NEAR(pusher->GetTransform().Position().z, 6, 1e-4f);
}

// Hull pairs skip their narrowphase while neither hull has moved more than a hair since
// the pair was last tested. A hull creeping up on another by less than that every step
// still meets it, as one arriving faster does: the drift counts from the last test.
TEST_F(PhysicsWorldTest, HullsCreepingUpOnEachOtherMeetAtAnySpeed) {
  struct Row {
    const char* name;
    float perFrame;  // units the pusher moves every frame
  };
  const std::vector<Row> rows = {
      {"a fifth of a millimetre a frame", 0.0002f},
      {"just under a millimetre a frame", 0.0009f},
      {"five millimetres a frame", 0.005f},
  };
  auto cube =
      std::make_shared<engine::ConvexHull>(engine::ConvexHull::FromPoints(CubePoints(0.25f)));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (auto* root : world.Roots()) world.DestroyImmediate(root);
    StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, Layers::Ground);
    auto hullBody = [&](const char* name, Vector3 at) {
      auto* o = world.CreateObject(name);
      o->GetTransform().SetPosition(at);
      o->AddComponent<engine::ConvexHullCollider>()->SetHull(cube);
      return o->AddComponent<RigidBody>();
    };
    RigidBody* crate = hullBody("Crate", {0, 0.25f, 0});
    RigidBody* pusher = hullBody("Pusher", {-0.7f, 0.25f, 0});
    pusher->SetKinematic(true);
    RunSeconds(0.5f);
    float startX = crate->GetTransform().Position().x;
    float deepest = 0;
    while (pusher->GetTransform().Position().x < 0.3f) {
      pusher->GetTransform().Translate({row.perFrame, 0, 0});
      RunFrame();
      float gap = crate->GetTransform().Position().x - pusher->GetTransform().Position().x - 0.5f;
      deepest = std::min(deepest, gap);
    }
    EXPECT_GT(crate->GetTransform().Position().x - startX, 0.3f) << "the crate was not pushed";
    EXPECT_GT(deepest, -0.02f) << "the pusher sank into the crate";
  }
}

TEST_F(PhysicsWorldTest, TransformMovedByCodeTeleportsADynamicBody) {
  StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}, Layers::Ground);
  RigidBody* box = DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1});
  RunSeconds(3);
  ASSERT_TRUE(box->IsSleeping());
  box->GetTransform().SetPosition({5, 3, 5});
  EXPECT_TRUE(Physics().Raycast(Ray({5, 10, 5}, {0, -1, 0}), 100, Layers::All)->Rigidbody == box);
  RunSeconds(2);
  Vector3 p = box->GetTransform().Position();
  EXPECT_NEAR(p.x, 5, 0.05f);
  EXPECT_NEAR(p.y, 0.5f, 0.05f);  // fell from where it was put
}

TEST_F(PhysicsWorldTest, LayerChangesChangeCollisionsAndRays) {
  Physics().IgnoreLayerCollision(Layers::Holder, Layers::DragObject);
  StaticBox("Shelf", {0, -0.5f, 0}, {10, 1, 10}, Layers::Holder);
  StaticBox("Floor", {0, -10.5f, 0}, {10, 1, 10}, Layers::Ground);
  RigidBody* piece = DynamicBox("Piece", {0, 1, 0}, {1, 1, 1}, Layers::IdleObject);
  RunSeconds(2);
  EXPECT_NEAR(piece->GetTransform().Position().y, 0.5f, 0.05f);  // rests on the shelf
  Ray down({0, 5, 0}, {0, -1, 0});
  EXPECT_EQ(Physics().Raycast(down, 100, Layers::GetMask({"IdleObject"}))->Rigidbody, piece);

  piece->Object().SetLayer(Layers::DragObject);
  EXPECT_FALSE(Physics().Raycast(down, 100, Layers::GetMask({"IdleObject"})).has_value());
  RunSeconds(2);
  EXPECT_NEAR(piece->GetTransform().Position().y, -9.5f, 0.05f);  // fell through the shelf

  piece->Object().SetLayer(Layers::IdleObject);
  piece->GetTransform().SetPosition({0, 1, 0});
  RunSeconds(2);
  EXPECT_NEAR(piece->GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_TRUE(Physics().GetIgnoreLayerCollision(Layers::DragObject, Layers::Holder));
  EXPECT_FALSE(Physics().GetIgnoreLayerCollision(Layers::IdleObject, Layers::Holder));
}

TEST_F(PhysicsWorldTest, DisabledColliderIsNeitherHitNorCollides) {
  auto* shelf = StaticBox("Shelf", {0, -0.5f, 0}, {10, 1, 10});
  auto* shelfCollider = shelf->GetComponent<engine::BoxCollider>();
  StaticBox("Floor", {0, -10.5f, 0}, {10, 1, 10});
  RigidBody* piece = DynamicBox("Piece", {0, 1, 0}, {1, 1, 1});
  RunSeconds(3);
  ASSERT_TRUE(piece->IsSleeping());
  // The resting piece must wake and fall when its support goes away.
  shelfCollider->SetEnabled(false);
  EXPECT_EQ(shelfCollider->Bounds().IsEmpty(), true);
  auto hit = Physics().Raycast(Ray({3, 5, 3}, {0, -1, 0}), 100, Layers::All);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->Collider->Object().Name(), "Floor");
  RunSeconds(2);
  EXPECT_NEAR(piece->GetTransform().Position().y, -9.5f, 0.05f);

  // A body's own collider switched off: the body is not hit and passes through the floor.
  auto* pieceCollider = piece->GetComponent<engine::BoxCollider>();
  pieceCollider->SetEnabled(false);
  EXPECT_FALSE(Physics().Raycast(Ray({0, 5, 0}, {0, -1, 0}), 12, Layers::All).has_value());
  RunSeconds(1);
  EXPECT_LT(piece->GetTransform().Position().y, -11);
  shelfCollider->SetEnabled(true);
  EXPECT_EQ(Physics().Raycast(Ray({3, 5, 3}, {0, -1, 0}), 100, Layers::All)->Collider,
            shelfCollider);
}

TEST_F(PhysicsWorldTest, DestroyingPartsMidSimulationIsSafe) {
  struct Row {
    const char* name;
    std::function<void(engine::World&, RigidBody* bottom)> destroy;
  };
  const std::vector<Row> rows = {
      {"object", [](engine::World& w, RigidBody* b) { w.Destroy(&b->Object()); }},
      {"object at once", [](engine::World& w, RigidBody* b) { w.DestroyImmediate(&b->Object()); }},
      {"body component", [](engine::World& w, RigidBody* b) { w.Destroy(b); }},
      {"collider component",
       [](engine::World& w, RigidBody* b) { w.Destroy(b->GetComponent<engine::BoxCollider>()); }},
      {"object deactivated", [](engine::World&, RigidBody* b) { b->Object().SetActive(false); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (auto* root : world.Roots()) world.DestroyImmediate(root);
    StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    RigidBody* bottom = DynamicBox("Bottom", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody* top = DynamicBox("Top", {0, 1.5f, 0}, {1, 1, 1});
    RunSeconds(2.5f);
    ASSERT_TRUE(top->IsSleeping());
    row.destroy(world, bottom);
    Physics().Raycast(Ray({0, 5, 0}, {0, -1, 0}), 100, Layers::All);
    RunSeconds(2);
    // The top box lands wherever its support left it: on the floor, or on a body without
    // a collider that now drops through the floor.
    float y = top->GetTransform().Position().y;
    if (std::string(row.name) == "body component")
      EXPECT_NEAR(y, 1.5f, 0.05f);  // the collider stays, now static
    else
      EXPECT_NEAR(y, 0.5f, 0.05f);
  }
}

TEST_F(PhysicsWorldTest, FastSmallSphereDoesNotPassThroughAWall) {
  Physics().SetGravity({0, 0, 0});
  StaticBox("Wall", {0, 0, 10}, {20, 20, 0.2f});
  for (float speed : {30.0f, 120.0f, 400.0f}) {
    SCOPED_TRACE(speed);
    RigidBody* ball = DynamicSphere("Ball", {0, 0, 0}, 0.08f);
    ball->SetVelocity({0, 0, speed});
    RunSeconds(1);
    EXPECT_LT(ball->GetTransform().Position().z, 10.0f);
    world.DestroyImmediate(&ball->Object());
  }
}

TEST_F(PhysicsWorldTest, ScaledObjectScalesItsShape) {
  auto* o = StaticBox("Scaled", {0, 0, 10}, {1, 1, 1});
  o->GetTransform().SetLocalScale({1, 1, 4});
  auto hit = Physics().Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, Layers::All);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->Distance, 8, 1e-3f);
  // Static walls moved by code are seen where they now are.
  o->GetTransform().SetPosition({0, 0, 20});
  EXPECT_NEAR(Physics().Raycast(Ray({0, 0, 0}, {0, 0, 1}), 100, Layers::All)->Distance, 18, 1e-3f);
}

TEST_F(PhysicsWorldTest, BodySettingsTakeEffect) {
  StaticBox("Floor", {0, -0.5f, 0}, {100, 1, 100});
  RigidBody* floating = DynamicBox("Floating", {0, 5, 0}, {1, 1, 1});
  floating->SetUseGravity(false);
  RigidBody* frozen = DynamicBox("Frozen", {5, 5, 0}, {1, 1, 1});
  frozen->SetConstraints(engine::RigidbodyConstraints::FreezePositionY);
  RigidBody* pushed = DynamicBox("Pushed", {-5, 0.5f, 0}, {1, 1, 1});
  pushed->SetKinematic(true);
  pushed->AddForce({0, 1000, 0}, engine::ForceMode::Impulse);  // ignored: kinematic
  RunSeconds(1);
  EXPECT_NEAR(floating->GetTransform().Position().y, 5, 1e-3f);
  EXPECT_NEAR(frozen->GetTransform().Position().y, 5, 1e-3f);
  EXPECT_NEAR(pushed->GetTransform().Position().y, 0.5f, 1e-4f);
  pushed->SetKinematic(false);
  RunFrame();
  pushed->AddForce({0, 0, 5}, engine::ForceMode::VelocityChange);
  EXPECT_NEAR(pushed->Velocity().z, 5, 1e-3f);
  floating->SetUseGravity(true);
  RunSeconds(2);
  EXPECT_NEAR(floating->GetTransform().Position().y, 0.5f, 0.05f);
}

// A collider's owner and its place in the body are taken again whenever the tree above it
// changes, also after steps in which nothing moved (when the lookup is skipped).
TEST_F(PhysicsWorldTest, ColliderFollowsChangesAboveIt) {
  using Obj = engine::SceneObject*;
  struct Row {
    const char* name;
    // Changes the scene: `holder` carries a body, `child` (under `mid`) the collider.
    std::function<void(engine::World&, engine::SceneObject* holder, engine::SceneObject* mid,
                       engine::SceneObject* child)>
        change;
    bool attached;  // the collider ends on holder's body
    float x;        // where a ray down the z axis finds its centre
    float width;    // its width along x
  };
  const std::vector<Row> rows = {
      {"nothing", [](engine::World&, Obj, Obj, Obj) {}, true, 0, 1},
      {"moved within the body",
       [](engine::World&, Obj, Obj, Obj child) {
         child->GetTransform().SetLocalPosition({2, 0, 0});
       },
       true, 2, 1},
      {"middle moved within the body",
       [](engine::World&, Obj, Obj mid, Obj) {
         mid->GetTransform().SetLocalPosition({-2, 0, 0});
       },
       true, -2, 1},
      {"middle scaled",
       [](engine::World&, Obj, Obj mid, Obj) {
         mid->GetTransform().SetLocalScale({3, 1, 1});
       },
       true, 0, 3},
      {"taken out to the root",
       [](engine::World&, Obj, Obj, Obj child) { child->GetTransform().SetParent(nullptr); }, false,
       0, 1},
      {"middle taken out to the root",
       [](engine::World&, Obj, Obj mid, Obj) { mid->GetTransform().SetParent(nullptr); }, false, 0,
       1},
      {"a body added between",
       [](engine::World&, Obj, Obj mid, Obj) {
         mid->AddComponent<RigidBody>()->SetKinematic(true);
       },
       false, 0, 1},
      {"holder's body disabled",
       [](engine::World&, Obj holder, Obj, Obj) {
         holder->GetComponent<RigidBody>()->SetEnabled(false);
       },
       false, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* holder = world.CreateObject("Holder");
    holder->GetTransform().SetPosition({0, 0, 10});
    auto* rb = holder->AddComponent<RigidBody>();
    rb->SetKinematic(true);
    auto* mid = world.CreateObject("Mid", holder);
    auto* child = world.CreateObject("Child", mid);
    auto* collider = child->AddComponent<engine::BoxCollider>();
    RunFrame();
    RunFrame();
    ASSERT_EQ(collider->AttachedRigidbody(), rb);
    row.change(world, holder, mid, child);
    RunFrame();
    EXPECT_EQ(collider->AttachedRigidbody() == rb && rb, row.attached);
    auto hit = Physics().Raycast(Ray({row.x, 0, 0}, {0, 0, 1}), 100, Layers::All);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Collider, collider);
    engine::Aabb bounds = collider->Bounds();
    EXPECT_NEAR(bounds.Center().x, row.x, 1e-3f);
    EXPECT_NEAR(bounds.Size().x, row.width, 0.05f);
    std::vector<engine::SceneObject*> roots;
    for (engine::SceneObject* o : {holder, mid, child})
      if (!o->GetTransform().Parent()) roots.push_back(o);
    for (engine::SceneObject* o : roots) world.DestroyImmediate(o);
    RunFrame();
  }
}

}  // namespace
}  // namespace physics_test
