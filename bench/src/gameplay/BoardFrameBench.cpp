/*
 * Times one frame of a walled board with 150 objects at rest and seven flying to and fro, once
 * with plain boxes and once with the catalogue's objects. A scene's constructor does all the
 * setup: it builds the box, lays out the objects and steps the world until the pile has had time
 * to settle. RunBoardFrames then times pairs of Retarget and World::Step, so the flying objects
 * always have somewhere to go. Both scenes share the world and object lists of one base struct.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/core/Log.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/flow/ObjectFactory.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/gameplay/G7Holder.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayComponents.h"
#include "src/gameplay/IGameController.h"
#include "src/util/UtilComponents.h"

namespace {

using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// Gives fixed answers: never over, never paused, no factory, and selections are ignored. Camera is
// null until Scene sets it.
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

// What both board scenes share: the world, a ground slab inside four walls, the objects at
// rest and the seven kept flying across the holder's row.
struct BoardBench {
  engine::World World;
  std::vector<Game::GObject*> Resting;
  std::vector<Game::GObject*> Flying;

  void BuildBox() {
    // With each box centred on its object, the slab's top is at y = 0 (-0.5 + 1 / 2). The walls'
    // inner faces are at x = -6 and 6 and z = -9 and 9, which leaves a floor of 12 by 18.
    Static("Ground", {0, -0.5f, 0}, {40, 1, 40}, engine::Layers::Ground);
    Static("Up", {0, 2, 9.5f}, {20, 4, 1}, engine::Layers::Default);
    Static("Down", {0, 2, -9.5f}, {20, 4, 1}, engine::Layers::Default);
    Static("Left", {-6.5f, 2, 0}, {1, 4, 20}, engine::Layers::Default);
    Static("Right", {6.5f, 2, 0}, {1, 4, 20}, engine::Layers::Default);
  }

  void Static(const std::string& name, Vector3 p, Vector3 size, int layer) {
    auto* o = World.CreateObject(name);
    o->SetLayer(layer);
    o->GetTransform().SetPosition(p);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
  }

  // Keeps the seven flying: each one that arrived heads back across the bar.
  void Retarget() {
    for (size_t i = 0; i < Flying.size(); ++i) {
      Game::GObject* o = Flying[i];
      // Still on its way; a new target now would cut the flight short.
      if (o->IsAnimation) continue;
      // The side is chosen from where the object is now: from the start at z = -12 it goes to 8,
      // and from 8 back to -12. Its index fixes its x, from -3 to 3, so the seven keep to separate
      // lanes one unit apart.
      float side = o->GetTransform().Position().z < 0 ? 8.0f : -12.0f;
      o->PrepareAddToHolder({-3.0f + static_cast<float>(i), 1, side});
    }
  }
};

// One frame per iteration, the flying objects sent back across the bar as they arrive.
void RunBoardFrames(benchmark::State& state, BoardBench& scene) {
  for (auto _ : state) {
    scene.Retarget();
    scene.World.Step(kFrame);
  }
  // Read once after the loop, so it tells how many bodies were awake after the last frame, not an
  // average.
  state.counters["awake_bodies"] =
      static_cast<double>(scene.World.System<engine::PhysicsWorld>().AwakeBodyCount());
}

// A walled play area with 150 board objects at rest and 7 objects flying to and fro.
struct Scene : BoardBench {
  Controller Control;

  Scene() {
    World.MakeCurrent();
    auto* cam = World.CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 30, -2});
    cam->GetTransform().SetEulerAngles({90, 0, 0});
    Control.Camera = cam->AddComponent<engine::Camera>();
    BuildBox();
    auto* boardRoot = World.CreateObject("Board");
    auto* board = boardRoot->AddComponent<Game::GBoard>();
    for (int i = 0; i < 150; ++i) {
      // Ten columns by fifteen rows give each of the 150 objects its own cell in one layer. For i
      // = 37, x = -5 + 7 * 1.1 = 2.7 and z = -8 + 3 * 1.1 = -4.7. The boxes are 0.8 wide, so the
      // 1.1 spacing leaves gaps of 0.3.
      float x = -5.0f + static_cast<float>(i % 10) * 1.1f;
      float z = -8.0f + static_cast<float>((i / 10) % 15) * 1.1f;
      auto* o = Object("[b]" + std::to_string(i % 50), {x, 0.45f, z});
      board->AddObject(o);
      Resting.push_back(o);
    }
    for (int i = 0; i < 7; ++i) {
      // These seven are not added to the board, and they get no target until the first Retarget in
      // the timed loop.
      auto* o = Object("[f]" + std::to_string(i), {-3.0f + i, 1, -12});
      o->OnUsed();
      Flying.push_back(o);
    }
    // 600 frames are 10 s of simulated time, spent before the timed loop starts.
    for (int i = 0; i < 600; ++i) World.Step(kFrame);  // let the pile come to rest
  }

  Game::GObject* Object(const std::string& id, Vector3 p) {
    auto* root = World.CreateObject(id);
    root->GetTransform().SetPosition(p);
    auto* model = World.CreateObject("Model", root);
    model->AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.8f));
    // The mesh has bounds but no geometry. They run from -0.4 to 0.4 on each axis, the same cube
    // as the 0.8 collider, so keep the two in step.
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
};

// The walled box of the board frame benchmark, filled with the shipped catalogue's objects
// from the object factory: 150 at rest in a pile (50 identifiers, three each) and 7 used
// objects flying to and fro across the holder's row.
struct CatalogueBoard : BoardBench {
  Game::ObjectCatalogue Catalogue;
  // Derived members are destroyed before the base's World, so the factory goes while the world
  // that holds its pool node still exists.
  std::unique_ptr<Game::ObjectFactory> Factory;

  CatalogueBoard() {
    World.MakeCurrent();
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterCameraComponents();
    Game::RegisterUtilComponents();
    Game::RegisterGameplayComponents();
    // Static because the benchmark function can be called several times while the library picks an
    // iteration count; the catalogue is then read from disk only once. A failed load gives an
    // empty catalogue instead of stopping the run.
    static const engine::ModelCatalogue models = [] {
      auto loaded =
          engine::ModelCatalogue::Load(VELMOTH_SOURCE_DIR "/assets/Objects/catalogue.json");
      return loaded ? std::move(loaded).Value() : engine::ModelCatalogue();
    }();
    auto* templates = World.CreateObject("Object3DTemplates");
    Catalogue = Game::BoardObjectTemplates::Build(models, templates->GetTransform());
    auto* pool = World.CreateObject("Object3DPool");
    Factory = std::make_unique<Game::ObjectFactory>(Catalogue, pool->GetTransform());
    Factory->SetupFactory();

    BuildBox();
    auto* boardRoot = World.CreateObject("Board");
    auto* board = boardRoot->AddComponent<Game::GBoard>();
    // With 50 identifiers each one is used three times; with 40, the first 30 would come four
    // times and the rest three. At 0 both loops below are skipped, which also avoids i % 0, and
    // the frames run on a bare box.
    const int ids = std::min(50, Catalogue.GetTotalObject3D());
    for (int i = 0; i < 150 && ids > 0; ++i) {
      float x = -5.0f + static_cast<float>(i % 10) * 1.1f;
      float z = -8.0f + static_cast<float>((i / 10) % 15) * 1.1f;
      Game::GObject* o = Take(Catalogue.GetTemplateIDByIndex(i % ids), {x, 0.6f, z}, boardRoot);
      board->AddObject(o);
      Resting.push_back(o);
    }
    for (int i = 0; i < 7 && ids > 0; ++i) {
      Game::GObject* o =
          Take(Catalogue.GetTemplateIDByIndex(i % ids), {-3.0f + i, 1, -12}, boardRoot);
      o->OnUsed();
      Flying.push_back(o);
    }
    for (int i = 0; i < 600; ++i) World.Step(kFrame);  // let the pile come to rest
  }

  Game::GObject* Take(const std::string& id, Vector3 p, engine::SceneObject* parent) {
    engine::Transform* t = Factory->GetObject3D(id);
    t->SetParent(&parent->GetTransform());
    // Set after the parent, so that a change of parent cannot move the object away from p.
    t->SetPosition(p);
    return t->Object().GetComponent<Game::GObject>();
  }
};

void BM_BoardFrame150Resting7Flying(benchmark::State& state) {
  // Logging goes off before the scene is built, so the setup and its 600 frames are quiet as well
  // as the timed ones.
  engine::Log::SetEnabled(false);
  Scene scene;
  RunBoardFrames(state, scene);
}
BENCHMARK(BM_BoardFrame150Resting7Flying)->Unit(benchmark::kMicrosecond);

void BM_BoardFrame150Resting7FlyingCatalogueObjects(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  CatalogueBoard scene;
  RunBoardFrames(state, scene);
}
BENCHMARK(BM_BoardFrame150Resting7FlyingCatalogueObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
