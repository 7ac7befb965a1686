#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "src/gameplay/G7Holder.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/IGameController.h"

namespace {

using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

class Controller : public Game::IGameController {
 public:
  engine::Camera* CameraGameplay() const override { return Camera; }
  Game::IObjectFactory* GFactory() const override { return nullptr; }
  void SetGFactory(Game::IObjectFactory*) override {}
  bool IsOver() const override { return false; }
  bool IsPause() const override { return false; }
  void SelectObject3D(Game::GObject*) override {}
  engine::Camera* Camera = nullptr;
};

// A walled play area with 150 board objects at rest and 7 objects flying to and fro.
struct Scene {
  engine::World World;
  Controller Control;
  std::vector<Game::GObject*> Resting;
  std::vector<Game::GObject*> Flying;

  Scene() {
    World.MakeCurrent();
    auto* cam = World.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 30, -2});
    cam->GetTransform().SetEulerAngles({90, 0, 0});
    Control.Camera = cam->AddComponent<engine::Camera>();
    Static("Ground", {0, -0.5f, 0}, {40, 1, 40}, engine::Layers::Ground);
    Static("Up", {0, 2, 9.5f}, {20, 4, 1}, engine::Layers::Default);
    Static("Down", {0, 2, -9.5f}, {20, 4, 1}, engine::Layers::Default);
    Static("Left", {-6.5f, 2, 0}, {1, 4, 20}, engine::Layers::Default);
    Static("Right", {6.5f, 2, 0}, {1, 4, 20}, engine::Layers::Default);
    auto* boardRoot = World.CreateObject("Board");
    auto* board = boardRoot->AddComponent<Game::GBoard>();
    for (int i = 0; i < 150; ++i) {
      float x = -5.0f + static_cast<float>(i % 10) * 1.1f;
      float z = -8.0f + static_cast<float>((i / 10) % 15) * 1.1f;
      auto* o = Object("[b]" + std::to_string(i % 50), {x, 0.45f, z});
      board->AddObject(o);
      Resting.push_back(o);
    }
    for (int i = 0; i < 7; ++i) {
      auto* o = Object("[f]" + std::to_string(i), {-3.0f + i, 1, -12});
      o->OnUsed();
      Flying.push_back(o);
    }
    for (int i = 0; i < 600; ++i) World.Step(kFrame);  // let the pile come to rest
  }

  void Static(const std::string& name, Vector3 p, Vector3 size, int layer) {
    auto* o = World.CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(p);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
  }

  Game::GObject* Object(const std::string& id, Vector3 p) {
    auto* root = World.CreateObject(id);
    root->GetTransform().SetPosition(p);
    auto* model = World.CreateObject("Model", root);
    model->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.8f));
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->Bounds.Encapsulate(Vector3(-0.4f));
    mesh->Bounds.Encapsulate(Vector3(0.4f));
    model->AddComponent<engine::MeshRenderer>()->SetMesh(mesh);
    root->AddComponent<engine::RigidBody>();
    auto* g = root->AddComponent<Game::GObject>();
    g->ID = id;
    g->OnReset();
    return g;
  }

  // Keeps the seven flying: each one that arrived heads back across the bar.
  void Retarget() {
    for (size_t i = 0; i < Flying.size(); ++i) {
      Game::GObject* o = Flying[i];
      if (o->IsAnimation) continue;
      float side = o->GetTransform().Position().z < 0 ? 8.0f : -12.0f;
      o->PrepareAddToHolder({-3.0f + static_cast<float>(i), 1, side});
    }
  }
};

void BM_BoardFrame150Resting7Flying(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  Scene scene;
  for (auto _ : state) {
    scene.Retarget();
    scene.World.Step(kFrame);
  }
  state.counters["awake_bodies"] =
      static_cast<double>(scene.World.System<engine::PhysicsWorld>().AwakeBodyCount());
}
BENCHMARK(BM_BoardFrame150Resting7Flying)->Unit(benchmark::kMicrosecond);

}  // namespace
