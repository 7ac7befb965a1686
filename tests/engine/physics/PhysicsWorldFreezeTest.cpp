#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace physics_test {
namespace {

using engine::Layers;
using engine::Ray;
using engine::RigidBody;

// Resting bodies freeze one by one; these tests hold frozen bodies to the rules of bodies
// at rest: they carry and block what they did, and wake when their world changes.
class PhysicsWorldFreezeTest : public PhysicsFixture {
 protected:
  void ClearScene() {
    for (auto* root : world.Roots()) world.DestroyImmediate(root);
  }

  // A column of unit boxes standing on the floor (top y = 0), bottom first.
  std::vector<RigidBody*> Column(int count, float x = 0) {
    std::vector<RigidBody*> boxes;
    for (int i = 0; i < count; ++i)
      boxes.push_back(
          DynamicBox("Box" + std::to_string(i), {x, 0.5f + i, 0}, {1, 1, 1}, Layers::IdleObject));
    return boxes;
  }

  // A fresh walled box with `pieces` hulls dropped at random into it (four hulls of 30
  // points, radius 0.2 to 0.35, squashed across by up to `stretch`), freezing on.
  std::vector<RigidBody*> DropPile(uint32_t seed, int pieces, float half, float stretch) {
    ClearScene();
    engine::Random::Seed(seed);
    WalledFloor(half);
    std::vector<std::shared_ptr<engine::ConvexHull>> hulls;
    for (int k = 0; k < 4; ++k) {
      Vector3 scale{1, 1, 1};
      if (stretch > 0)
        scale = {1 - engine::Random::Range(0.0f, stretch), 1 - engine::Random::Range(0.0f, stretch),
                 1};
      std::vector<Vector3> pts;
      for (int i = 0; i < 30; ++i) {
        Vector3 d{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                  engine::Random::Range(-1.0f, 1.0f)};
        if (glm::length(d) > 1e-3f) pts.push_back(glm::normalize(d) * scale * (0.2f + 0.05f * k));
      }
      hulls.push_back(std::make_shared<engine::ConvexHull>(engine::ConvexHull::FromPoints(pts)));
    }
    float spread = half - 0.3f;
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < pieces; ++i) {
      auto* o = world.CreateObject("Piece" + std::to_string(i));
      o->GetTransform().SetPosition({engine::Random::Range(-spread, spread),
                                     engine::Random::Range(0.5f, 3.5f),
                                     engine::Random::Range(-spread, spread)});
      o->GetTransform().SetEulerAngles(
          {engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f), 0});
      o->AddComponent<engine::ConvexHullCollider>()->SetHull(hulls[static_cast<size_t>(i) % 4]);
      bodies.push_back(o->AddComponent<RigidBody>());
    }
    Physics().SetFreezeRestingBodies(true);
    RunFrame();
    return bodies;
  }

  // Runs until every body in `bodies` is frozen (at most `seconds`).
  bool RunUntilFrozen(size_t bodies, float seconds = 3) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (Physics().FrozenBodyCount() == bodies) return true;
      RunFrame();
    }
    return Physics().FrozenBodyCount() == bodies;
  }
};

TEST_F(PhysicsWorldFreezeTest, RestingBodiesFreezeLongBeforeTheirPileWouldSleep) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::Ground);
  std::vector<RigidBody*> column = Column(3);
  // A body still falling elsewhere keeps Bullet from putting the whole scene to sleep.
  RigidBody* falling = DynamicBox("Falling", {8, 30, 0}, {1, 1, 1});
  RunSeconds(1);
  EXPECT_EQ(Physics().FrozenBodyCount(), 3u);
  for (RigidBody* rb : column) {
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(glm::length(rb->Velocity()), 0.0f);
  }
  EXPECT_FALSE(falling->IsSleeping());
  EXPECT_EQ(Physics().AwakeBodyCount(), 1u);

  // Turned off, the frozen bodies are simulated again, and stay where they rested.
  Physics().SetFreezeRestingBodies(false);
  EXPECT_EQ(Physics().FrozenBodyCount(), 0u);
  RunSeconds(1);
  EXPECT_EQ(Physics().FrozenBodyCount(), 0u);
  for (size_t i = 0; i < column.size(); ++i)
    EXPECT_NEAR(column[i]->GetTransform().Position().y, 0.5f + static_cast<float>(i), 0.02f);
}

// What rested on a frozen body, and the frozen bodies above that, fall when it goes.
TEST_F(PhysicsWorldFreezeTest, PickingABodyOutOfARestingColumnDropsTheOnesAboveIt) {
  struct Row {
    const char* name;
    int picked;  // index in a column of four
    std::function<void(engine::World&, RigidBody*)> pick;
  };
  const std::vector<Row> rows = {
      {"bottom destroyed", 0, [](engine::World& w, RigidBody* b) { w.Destroy(&b->Object()); }},
      {"second deactivated", 1, [](engine::World&, RigidBody* b) { b->Object().SetActive(false); }},
      {"bottom collider disabled", 0,
       [](engine::World&, RigidBody* b) {
         b->GetComponent<engine::BoxCollider>()->SetEnabled(false);
       }},
      // As the game takes an object: kinematic, then carried away by its transform.
      {"second made kinematic and carried off", 1,
       [](engine::World&, RigidBody* b) {
         b->SetKinematic(true);
         b->GetTransform().SetPosition({5, 1.5f, 0});
       }},
      {"bottom moved to a layer the column ignores", 0,
       [](engine::World&, RigidBody* b) { b->Object().SetLayer(Layers::DragObject); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClearScene();
    Physics().IgnoreLayerCollision(Layers::DragObject, Layers::IdleObject);
    StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::Ground);
    std::vector<RigidBody*> column = Column(4);
    ASSERT_TRUE(RunUntilFrozen(4));
    row.pick(world, column[static_cast<size_t>(row.picked)]);
    RunSeconds(2);
    for (int i = 0; i < 4; ++i) {
      if (i == row.picked) continue;
      float expected = 0.5f + static_cast<float>(i > row.picked ? i - 1 : i);
      EXPECT_NEAR(column[static_cast<size_t>(i)]->GetTransform().Position().y, expected, 0.05f)
          << "box " << i;
    }
    Physics().IgnoreLayerCollision(Layers::DragObject, Layers::IdleObject, false);
  }
}

// A frozen body carried by static ground wakes when the ground goes, and so does the pile
// frozen on top of it; they fall to the floor below.
TEST_F(PhysicsWorldFreezeTest, FrozenBodiesFallWhenTheGroundUnderThemGoes) {
  struct Row {
    const char* name;
    std::function<void(engine::World&, engine::SceneObject*)> remove;
  };
  const std::vector<Row> rows = {
      {"shelf disabled",
       [](engine::World&, engine::SceneObject* s) {
         s->GetComponent<engine::BoxCollider>()->SetEnabled(false);
       }},
      {"shelf destroyed", [](engine::World& w, engine::SceneObject* s) { w.DestroyImmediate(s); }},
      {"shelf moved away by code",
       [](engine::World&, engine::SceneObject* s) {
         s->GetTransform().SetPosition({30, 0, 0});
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClearScene();
    auto* shelf = StaticBox("Shelf", {0, -0.5f, 0}, {1.2f, 1, 1.2f});
    StaticBox("Floor", {0, -10.5f, 0}, {20, 1, 20}, Layers::Ground);
    std::vector<RigidBody*> column = Column(3);
    ASSERT_TRUE(RunUntilFrozen(3));
    row.remove(world, shelf);
    RunSeconds(2.5f);
    for (size_t i = 0; i < column.size(); ++i)
      EXPECT_NEAR(column[i]->GetTransform().Position().y, -9.5f + static_cast<float>(i), 0.1f)
          << "box " << i;
  }
}

// A plank leaning on a post is held by the post as much as by the floor: frozen, it wakes
// when the post wakes, at any speed, and falls or follows the post instead of staying
// propped on nothing. (A slow post touches it too gently to wake it by touch.)
TEST_F(PhysicsWorldFreezeTest, APlankLeaningOnAFrozenPostFallsWhenThePostGoes) {
  RigidBody* pusher = nullptr;
  struct Row {
    const char* name;
    int frames;                                // how long `act` runs, a frame at a time
    std::function<void(RigidBody*, int)> act;  // on the post, at frame i
  };
  const std::vector<Row> rows = {
      // 0.3 units/s along the post's face, till the plank's top has nothing to lean on.
      {"post pushed slowly aside by a kinematic body", 240,
       [&](RigidBody*, int i) {
         if (i == 0) {
           pusher = DynamicBox("Pusher", {0, 1, -0.8f}, {0.5f, 2, 0.5f});
           pusher->SetKinematic(true);
         }
         // Then out of the way, so that only the post could hold the plank.
         if (i < 239)
           pusher->MovePosition({0, 1, -0.8f + 0.005f * static_cast<float>(i + 1)});
         else
           pusher->GetTransform().SetPosition({0, 1, 20});
       }},
      {"post slid slowly aside by code", 180,
       [](RigidBody* post, int) {
         post->SetVelocity({0, 0, 0.4f});
       }},
      {"post knocked away by a ball", 1,
       [this](RigidBody*, int) {
         RigidBody* ball = DynamicSphere("Ball", {-3, 2.25f, 0}, 0.2f);
         ball->SetMass(4);
         ball->SetVelocity({12, 0, 0});
       }},
  };
  constexpr float kLean = 25.0f;  // degrees from upright, towards the post
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearScene();
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40}, Layers::Ground);
    RigidBody* post = DynamicBox("Post", {0, 1.25f, 0}, {1, 2.5f, 1});
    // Its top end 1 cm short of the post's face: it drops onto the floor and leans in.
    float s = std::sin(glm::radians(kLean)), c = std::cos(glm::radians(kLean));
    RigidBody* plank = DynamicBox("Plank", {-0.51f - 0.1f * c - s, c + 0.05f, 0}, {0.2f, 2, 0.6f});
    plank->GetTransform().SetEulerAngles({0, 0, -kLean});
    ASSERT_TRUE(RunUntilFrozen(2));
    ASSERT_GT((plank->GetTransform().Rotation() * Vector3{0, 1, 0}).y, 0.85f) << "not leaning";
    for (int i = 0; i < row.frames; ++i) {
      row.act(post, i);
      RunFrame();
    }
    RunSeconds(2);
    // Dragged along by the post it may lean on it still; or it fell. Left standing where the
    // post was, it leans on air.
    float upright = (plank->GetTransform().Rotation() * Vector3{0, 1, 0}).y;
    auto lean = Physics().SweepTest(*plank, {1, 0, 0}, 0.05f);
    bool onPost = lean && lean->Collider->Object().Name() == "Post";
    EXPECT_TRUE(upright < 0.5f || onPost)
        << "the plank stands tilted to " << upright << " with nothing to lean on";
  }
}

// A fast body that hits a frozen one moves it as it would move a body at rest, instead of
// bouncing off a wall.
TEST_F(PhysicsWorldFreezeTest, FastBodyHittingAFrozenOneWakesAndMovesIt) {
  struct Row {
    const char* name;
    Vector3 start;
    Vector3 velocity;
  };
  const std::vector<Row> rows = {
      // Into its side, high: it topples.
      {"thrown at its head", {-3, 1.6f, 0}, {12, 0, 0}},
      // Into its side, low: it is knocked along.
      {"thrown at its foot", {-3, 0.5f, 0}, {12, 0, 0}},
      // Down onto its top from above, off its axis.
      {"falling onto its top", {1.35f, 5, 0}, {-1.5f, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClearScene();
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40}, Layers::Ground);
    RigidBody* post = DynamicBox("Post", {0, 0.75f, 0}, {0.4f, 1.5f, 0.4f});
    ASSERT_TRUE(RunUntilFrozen(1));
    RigidBody* ball = DynamicSphere("Ball", row.start, 0.25f);
    ball->SetMass(4);
    ball->SetVelocity(row.velocity);
    RunSeconds(1.5f);
    const engine::Transform& t = post->GetTransform();
    float moved = glm::length(t.Position() - Vector3{0, 0.75f, 0});
    float upright = (t.Rotation() * Vector3{0, 1, 0}).y;
    EXPECT_TRUE(moved > 0.3f || upright < 0.9f)
        << "post moved " << moved << ", its axis at " << upright;
  }
}

// A fast body leaves a contact predicted by its sweep in Bullet's manifold list until the
// next step. Whether it is destroyed or merely leaves the world (a collider switched off, as a
// picked board object's is), the freezer walks that list before the next step when code has
// woken a body, and must not meet the one that is gone (the sanitizers see the freed body).
TEST_F(PhysicsWorldFreezeTest, ABodyGoneBetweenStepsLeavesNoPredictedContactBehind) {
  struct Row {
    const char* name;
    std::function<void(RigidBody&)> remove;
  };
  const std::vector<Row> rows = {
      {"destroyed", [this](RigidBody& b) { world.DestroyImmediate(&b.Object()); }},
      {"collider off and made kinematic",
       [](RigidBody& b) {
         b.Object().GetComponent<engine::SphereCollider>()->SetEnabled(false);
         b.SetKinematic(true);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearScene();
    StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::Ground);
    RigidBody* target = DynamicBox("Target", {0, 0.5f, 0}, {1, 1, 1});
    RigidBody* other = DynamicBox("Other", {3, 0.5f, 0}, {1, 1, 1});
    RigidBody* fast = DynamicSphere("Fast", {0, 0.5f, -1.2f}, 0.1f);
    RunFrame();
    // 40 units per second: its next step's sweep reaches the target's face.
    fast->SetVelocity({0, 0, 40});
    RunFrame();
    row.remove(*fast);
    // Teleported by code: the freezer looks for what rests on it before the next step.
    other->GetTransform().SetPosition({3, 0.6f, 0});
    RunFrame();
    RunSeconds(0.5f);
    EXPECT_NEAR(target->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(other->GetTransform().Position().y, 0.5f, 0.05f);
  }
}

TEST_F(PhysicsWorldFreezeTest, FrozenBodiesBlockRaysAndCarryNewBodies) {
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::Ground);
  RigidBody* base = DynamicBox("Base", {0, 0.5f, 0}, {1, 1, 1}, Layers::IdleObject);
  ASSERT_TRUE(RunUntilFrozen(1));
  auto hit = Physics().Raycast(Ray({0, 5, 0}, {0, -1, 0}), 100, Layers::GetMask({"IdleObject"}));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->Rigidbody, base);
  EXPECT_NEAR(hit->Distance, 4, 1e-3f);

  // Laid on gently and dropped from a height: both end up resting on the frozen base.
  RigidBody* laid = DynamicBox("Laid", {-0.2f, 1.51f, 0}, {0.4f, 0.4f, 0.4f});
  RigidBody* dropped = DynamicBox("Dropped", {0.25f, 3, 0.1f}, {0.4f, 0.4f, 0.4f});
  RunSeconds(2);
  EXPECT_NEAR(laid->GetTransform().Position().y, 1.2f, 0.03f);
  EXPECT_NEAR(dropped->GetTransform().Position().y, 1.2f, 0.03f);
  EXPECT_NEAR(base->GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_LT(std::fabs(base->GetTransform().Position().x), 0.1f);
}

// Whatever game code does to a frozen body takes effect as on an awake one.
TEST_F(PhysicsWorldFreezeTest, CodeActingOnAFrozenBodyTakesEffect) {
  struct Row {
    const char* name;
    std::function<void(RigidBody*)> act;
    std::function<bool(const Vector3&)> landedWell;  // its position after 0.5 s
  };
  const std::vector<Row> rows = {
      {"velocity set",
       [](RigidBody* b) {
         b->SetVelocity({4, 0, 0});
       },
       [](const Vector3& p) { return p.x > 1; }},
      {"angular velocity set",
       [](RigidBody* b) {
         b->SetAngularVelocity({0, 0, 20});
       },
       [](const Vector3& p) { return std::fabs(p.x) > 0.1f || p.y > 0.6f; }},
      {"impulse added",
       [](RigidBody* b) {
         b->AddForce({0, 6, 0}, engine::ForceMode::Impulse);
       },
       [](const Vector3& p) { return p.y > 1; }},
      {"force added each frame", nullptr, [](const Vector3& p) { return p.z > 0.5f; }},
      {"teleported",
       [](RigidBody* b) {
         b->GetTransform().SetPosition({3, 2, 0});
       },
       [](const Vector3& p) { return std::fabs(p.x - 3) < 0.05f && p.y < 1; }},
      {"moved with MovePosition",
       [](RigidBody* b) {
         b->MovePosition({-3, 4, 0});
       },
       [](const Vector3& p) { return std::fabs(p.x + 3) < 0.05f && p.y < 4; }},
      {"gravity turned off and lifted",
       [](RigidBody* b) {
         b->SetUseGravity(false);
         b->SetVelocity({0, 1, 0});
       },
       [](const Vector3& p) { return p.y > 0.8f; }},
      {"moved to a layer that ignores the floor",
       [](RigidBody* b) { b->Object().SetLayer(Layers::DragObject); },
       [](const Vector3& p) { return p.y < -0.3f; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ClearScene();
    Physics().IgnoreLayerCollision(Layers::DragObject, Layers::Ground);
    StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40}, Layers::Ground);
    RigidBody* box = DynamicBox("Box", {0, 0.5f, 0}, {1, 1, 1}, Layers::IdleObject);
    ASSERT_TRUE(RunUntilFrozen(1));
    if (row.act) {
      row.act(box);
      RunSeconds(0.5f);
    } else {
      for (int i = 0; i < 30; ++i) {
        box->AddForce({0, 0, 40});
        RunFrame();
      }
    }
    Vector3 p = box->GetTransform().Position();
    EXPECT_TRUE(row.landedWell(p)) << "at " << p.x << ", " << p.y << ", " << p.z;
    Physics().IgnoreLayerCollision(Layers::DragObject, Layers::Ground, false);
  }
}

// A pile frozen body by body rests as it lies: simulated again from there, nothing falls
// or slides away (nothing was frozen hovering or mid-fall). Frozen bodies do not give way
// under what lands on them later, so the pile may settle by a few centimetres.
TEST_F(PhysicsWorldFreezeTest, AFrozenPileStaysWhereItLayWhenSimulatedAgain) {
  engine::Random::Seed(5);
  WalledFloor(1.5f);
  std::vector<std::shared_ptr<engine::ConvexHull>> hulls;
  for (int k = 0; k < 4; ++k) {
    std::vector<Vector3> pts;
    for (int i = 0; i < 30; ++i) {
      Vector3 d{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                engine::Random::Range(-1.0f, 1.0f)};
      if (glm::length(d) > 1e-3f) pts.push_back(glm::normalize(d) * (0.2f + 0.05f * k));
    }
    hulls.push_back(std::make_shared<engine::ConvexHull>(engine::ConvexHull::FromPoints(pts)));
  }
  std::vector<RigidBody*> bodies;
  for (int i = 0; i < 40; ++i) {
    auto* o = world.CreateObject("Piece");
    o->GetTransform().SetPosition({engine::Random::Range(-1.2f, 1.2f),
                                   engine::Random::Range(0.5f, 3.5f),
                                   engine::Random::Range(-1.2f, 1.2f)});
    o->GetTransform().SetEulerAngles(
        {engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f), 0});
    o->AddComponent<engine::ConvexHullCollider>()->SetHull(hulls[static_cast<size_t>(i) % 4]);
    bodies.push_back(o->AddComponent<RigidBody>());
  }
  RunFrame();
  for (int i = 0; i < 60 * 10 && Physics().AwakeBodyCount() > 0; ++i) RunFrame();
  ASSERT_EQ(Physics().AwakeBodyCount(), 0u);
  EXPECT_GT(Physics().FrozenBodyCount(), 30u);
  std::vector<Vector3> rested;
  for (RigidBody* rb : bodies) rested.push_back(rb->GetTransform().Position());

  Physics().SetFreezeRestingBodies(false);
  RunSeconds(3);
  int moved = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    float d = glm::length(bodies[i]->GetTransform().Position() - rested[i]);
    if (d > 0.2f) ++moved;
  }
  EXPECT_EQ(moved, 0);
}

// A settled pile is one that would stay as it is: over many drops, no object rests with
// air below it, and simulated again from there (freezing off), objects keep their places.
// One frozen hovering, frozen while what held it still slid, or held up by something that
// does not hold it once woken (rolling friction propping it on an edge), falls or slides.
// Plain Bullet's own sleeping leaves about half a percent of a pile to settle by more than
// 10 cm; at most one percent may here, in every scene.
TEST_F(PhysicsWorldFreezeTest, FrozenPilesRestOnSomethingAndStayWhereTheyLayWhenSimulatedAgain) {
  struct Row {
    const char* name;
    int firstSeed, lastSeed;
    int pieces;
    float half;     // the box's floor spans [-half, half] in x and z
    float stretch;  // hulls are squashed across by up to this share (0: round)
  };
  const std::vector<Row> rows = {
      {"40 round hulls in a 3 x 3 box", 1, 30, 40, 1.5f, 0.0f},
      {"40 round hulls, later seeds", 31, 45, 40, 1.5f, 0.0f},
      {"60 flattened hulls in a 4 x 4 box", 1, 15, 60, 2.0f, 0.5f},
  };
  constexpr float kAirGap = 0.02f;
  constexpr float kMoved = 0.1f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int hovering = 0, moved = 0, objects = 0;
    float largest = 0;
    for (int seed = row.firstSeed; seed <= row.lastSeed; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::vector<RigidBody*> bodies =
          DropPile(static_cast<uint32_t>(seed), row.pieces, row.half, row.stretch);
      for (int i = 0; i < 60 * 15 && Physics().AwakeBodyCount() > 0; ++i) RunFrame();
      ASSERT_EQ(Physics().AwakeBodyCount(), 0u);
      EXPECT_GT(Physics().FrozenBodyCount(), 0u);
      std::vector<Vector3> rested;
      for (RigidBody* rb : bodies) {
        rested.push_back(rb->GetTransform().Position());
        if (!Physics().SweepTest(*rb, {0, -1, 0}, kAirGap)) {
          ++hovering;
          ADD_FAILURE() << rb->Object().Name() << " rests with air below it at y "
                        << rested.back().y;
        }
      }

      Physics().SetFreezeRestingBodies(false);
      for (RigidBody* rb : bodies) rb->WakeUp();
      RunSeconds(3);
      for (size_t i = 0; i < bodies.size(); ++i) {
        float d = glm::length(bodies[i]->GetTransform().Position() - rested[i]);
        largest = std::max(largest, d);
        moved += d > kMoved ? 1 : 0;
      }
      objects += row.pieces;
    }
    EXPECT_EQ(hovering, 0);
    EXPECT_LE(moved * 100, objects) << moved << " of " << objects << " moved more than " << kMoved
                                    << ", the largest by " << largest;
    EXPECT_LT(largest, 0.8f);
  }
}

}  // namespace
}  // namespace physics_test
