/*
 * Builds small physics scenes for tests out of world objects. An object with only a collider
 * stands still as scenery; adding a RigidBody makes it a simulated body, so the dynamic box starts
 * out as a static one. The body helpers return the RigidBody, through which a test sets mass,
 * velocity or kinematic state before it runs frames.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/models/ConvexHull.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConvexHullCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Layers.h"
#include "tests/support/WorldFixture.h"

namespace physics_test {

using engine::Vector3;

// A headless world with helpers that place boxes, spheres and hulls.
class PhysicsFixture : public testing_support::WorldFixture {
 protected:
  engine::PhysicsWorld& Physics() { return world.System<engine::PhysicsWorld>(); }

  engine::SceneObject* StaticBox(const std::string& name, Vector3 position, Vector3 size,
                                 int layer = engine::Layers::Default) {
    auto* o = world.CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(position);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    return o;
  }

  engine::RigidBody* DynamicBox(const std::string& name, Vector3 position, Vector3 size,
                                int layer = engine::Layers::Default) {
    auto* o = StaticBox(name, position, size, layer);
    return o->AddComponent<engine::RigidBody>();
  }

  // Takes no layer, so the sphere stays on the one CreateObject gives it.
  engine::RigidBody* DynamicSphere(const std::string& name, Vector3 position, float radius) {
    auto* o = world.CreateObject(name);
    o->GetTransform().SetPosition(position);
    o->AddComponent<engine::SphereCollider>()->SetRadius(radius);
    return o->AddComponent<engine::RigidBody>();
  }

  // A ground slab whose top is y = 0 and four walls around [-half, half] in x and z.
  void WalledFloor(float half) {
    // One unit thick and centred at -0.5, hence the top at 0.
    StaticBox("Ground", {0, -0.5f, 0}, {4 * half, 1, 4 * half}, engine::Layers::Ground);
    // With half = 1.5 the centre is at -1.75 and the wall spans -2 to -1.5, its inner face exactly
    // at -half.
    StaticBox("WallLeft", {-half - 0.25f, 2, 0}, {0.5f, 4, 2 * half + 1});
    StaticBox("WallRight", {half + 0.25f, 2, 0}, {0.5f, 4, 2 * half + 1});
    // The extra unit of length makes the walls overlap at the corners, leaving no gap.
    StaticBox("WallDown", {0, 2, -half - 0.25f}, {2 * half + 1, 4, 0.5f});
    StaticBox("WallUp", {0, 2, half + 0.25f}, {2 * half + 1, 4, 0.5f});
  }
};

}  // namespace physics_test
