#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/CameraComponents.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/core/C.h"
#include "src/flow/ObjectFactory.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayComponents.h"
#include "src/util/UtilComponents.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

const engine::ModelCatalogue& Models() {
  static const engine::ModelCatalogue models = [] {
    engine::Resources::SetRoot(VELMOTH_SOURCE_DIR "/assets");
    auto loaded = engine::ModelCatalogue::Load(VELMOTH_SOURCE_DIR "/assets/Objects/catalogue.json");
    return loaded ? std::move(loaded).Value() : engine::ModelCatalogue();
  }();
  return models;
}

// The shipped board group and catalogue templates with warm pools: a level of 50 entries
// (150 objects) was played once, so every object it needs waits in its pool.
struct WarmBoard {
  engine::World World;
  engine::SceneObject* Templates = nullptr;
  engine::SceneObject* PoolNode = nullptr;
  engine::SceneObject* ControllerNode = nullptr;
  Game::ObjectCatalogue Catalogue;
  Game::ObjectFactory* Factory = nullptr;
  Game::GBoard* Board = nullptr;
  std::vector<std::string> Level;
  std::vector<Game::GObject*> Placed;

  WarmBoard() {
    World.MakeCurrent();
    World.SetScreenSize(1080, 1920);
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterCameraComponents();
    Game::RegisterUtilComponents();
    Game::RegisterGameplayComponents();
    Templates = World.CreateObject("Object3DTemplates");
    Catalogue = Game::BoardObjectTemplates::Build(Models(), Templates->GetTransform());
    PoolNode = World.CreateObject("Object3DPool");
    _factory = std::make_unique<Game::ObjectFactory>(Catalogue, PoolNode->GetTransform());
    Factory = _factory.get();
    Factory->SetupFactory();
    ControllerNode = World.CreateObject("GameplayController");
    auto board = engine::Resources::InstantiateTemplate("Gameplay/BoardGroup",
                                                        &ControllerNode->GetTransform(), &World);
    Board = board ? (*board)->GetComponent<Game::GBoard>() : nullptr;
    for (int i = 0; i < 50 && i < Catalogue.GetTotalObject3D(); ++i)
      Level.push_back(Catalogue.GetTemplateIDByIndex(i));
    Load();
    World.Step(kFrame);
    Store();
    World.Step(kFrame);
  }

  // The play controller's level load: CountMatch objects per entry, named, parented, listed
  // on the board and dropped above its centre.
  void Load() {
    for (const std::string& id : Level) {
      for (int j = 0; j < Game::C::GameConfig::CountMatch; ++j) {
        engine::Transform* t = Factory->GetObject3D(id);
        t->Object().SetName("Object_" + id);
        t->SetParent(&ControllerNode->GetTransform());
        t->SetLocalScale(engine::Vector3(1));
        auto* obj = t->Object().GetComponent<Game::GObject>();
        Board->AddObject(obj);
        t->SetLocalPosition({engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(1.0f, 5.0f),
                             engine::Random::Range(-3.0f, 3.0f)});
        Placed.push_back(obj);
      }
    }
  }

  // The end of a level: the board gives everything back.
  void Store() {
    for (Game::GObject* obj : Placed) Factory->StoreObject3D(&obj->GetTransform());
    Placed.clear();
    for (Game::GObject* obj : std::vector<Game::GObject*>(Board->Objects()))
      Board->RemoveObject(obj);
  }

 private:
  std::unique_ptr<Game::ObjectFactory> _factory;
};

// Getting and placing a 150-object level from warm pools.
void BM_Load150FromWarmPools(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  WarmBoard scene;
  for (auto _ : state) {
    scene.Load();
    state.PauseTiming();
    scene.Store();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 150);
}
BENCHMARK(BM_Load150FromWarmPools)->Unit(benchmark::kMicrosecond);

// The same load followed by the first frame, in which physics builds the 150 bodies.
void BM_Load150FromWarmPoolsAndFirstFrame(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  WarmBoard scene;
  for (auto _ : state) {
    scene.Load();
    scene.World.Step(kFrame);
    state.PauseTiming();
    scene.Store();
    scene.World.Step(kFrame);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Load150FromWarmPoolsAndFirstFrame)->Unit(benchmark::kMicrosecond);

// Giving 150 objects back at the end of a level.
void BM_Store150(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  WarmBoard scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Load();
    state.ResumeTiming();
    scene.Store();
  }
}
BENCHMARK(BM_Store150)->Unit(benchmark::kMicrosecond);

}  // namespace
