#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "src/gameplay/G7Holder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/IGameController.h"
#include "src/objects/IObjectFactory.h"
#include "tests/support/WorldFixture.h"

namespace gameplay_test {

using engine::Vector2;
using engine::Vector3;

// Takes objects back and counts how often each was given back; makes plain box objects.
class FakeFactory : public Game::IObjectFactory {
 public:
  explicit FakeFactory(engine::World& world) : _world(world) {}
  std::string GetTemplateIDByIndex(int id) const override { return "[t]" + std::to_string(id); }
  engine::Transform* GetObject3D(std::string_view) override { return nullptr; }
  void StoreObject3D(engine::Transform* obj) override {
    ++Stored[obj];
    if (auto* g = obj->Object().GetComponent<Game::GObject>()) g->OnReset();
    obj->Object().SetActive(false);
  }
  engine::SceneObject* CreateObject3D(std::string_view) override { return nullptr; }
  int TimesStored(Game::GObject* obj) const {
    auto it = Stored.find(&obj->GetTransform());
    return it == Stored.end() ? 0 : it->second;
  }
  std::map<engine::Transform*, int> Stored;

 private:
  engine::World& _world;
};

// The play controller as the board, holder and touch input see it.
class FakeController : public Game::IGameController {
 public:
  engine::Camera* CameraGameplay() const override { return Camera; }
  Game::IObjectFactory* GFactory() const override { return Factory; }
  void SetGFactory(Game::IObjectFactory* factory) override { Factory = factory; }
  bool IsOver() const override { return Over; }
  bool IsPause() const override { return Pause; }
  void SelectObject3D(Game::GObject* obj) override { Selected.push_back(obj); }

  engine::Camera* Camera = nullptr;
  Game::IObjectFactory* Factory = nullptr;
  bool Over = false;
  bool Pause = false;
  std::vector<Game::GObject*> Selected;
};

// A headless play area: a camera above the board looking down (screen up is world +Z), a
// ground slab whose top is y = 0, and a seven-slot holder whose markers stand at z = -12.
class PlayAreaFixture : public testing_support::WorldFixture {
 protected:
  PlayAreaFixture() : factory(world) {
    world.SetScreenSize(1080, 1920);
    auto* cam = world.CreateObject("GameplayCamera");
    cam->GetTransform().SetPosition({0, 30, -2});
    cam->GetTransform().SetEulerAngles({90, 0, 0});
    camera = cam->AddComponent<engine::Camera>();
    ground = world.CreateObject("Ground");
    ground->SetLayer(engine::Layers::Ground);
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
    controller.Camera = camera;
    controller.Factory = &factory;
  }

  // A holder with seven markers one unit apart, set up under the screen point `anchor`.
  Game::G7Holder* MakeHolder(Vector2 anchor = {540, 300}) {
    auto* root = world.CreateObject("G7Holder");
    std::vector<engine::SceneObject*> markers;
    for (int i = 0; i < 7; ++i) {
      auto* m = world.CreateObject("Slot" + std::to_string(i), root);
      m->GetTransform().SetPosition({-3.0f + i, 0.5f, -12});
      markers.push_back(m);
    }
    auto* holder = root->AddComponent<Game::G7Holder>();
    holder->SetSlotMarkers(markers);
    holder->Setup(&controller, anchor);
    return holder;
  }

  // A board object: a body at the root, a one-unit box collider on its model child.
  Game::GObject* MakeObject(const std::string& id, Vector3 position = {0, 0.5f, 5},
                            float modelSize = 1) {
    auto* root = world.CreateObject("Object_" + id);
    root->GetTransform().SetPosition(position);
    auto* model = world.CreateObject("Model", root);
    model->AddComponent<engine::BoxCollider>()->SetSize(Vector3(modelSize));
    auto* renderer = model->AddComponent<engine::MeshRenderer>();
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->Bounds.Encapsulate(Vector3(-modelSize / 2));
    mesh->Bounds.Encapsulate(Vector3(modelSize / 2));
    renderer->SetMesh(mesh);
    root->AddComponent<engine::RigidBody>();
    auto* obj = root->AddComponent<Game::GObject>();
    obj->ID = id;
    obj->OnReset();
    return obj;
  }

  // Runs frames until no object is flying (at most `limit`).
  void RunUntilSettled(const std::vector<Game::GObject*>& objects, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      bool flying = false;
      for (auto* o : objects) flying |= o->IsAnimation;
      if (!flying) return;
      RunFrame();
    }
    ADD_FAILURE() << "objects still flying after " << limit << " frames";
  }

  static std::string Ids(const std::vector<Game::GObject*>& objects) {
    std::string out;
    for (auto* o : objects) out += (out.empty() ? "" : " ") + o->ID;
    return out;
  }

  engine::World& World() { return world; }

  FakeFactory factory;
  FakeController controller;
  engine::Camera* camera = nullptr;
  engine::SceneObject* ground = nullptr;
};

}  // namespace gameplay_test
