#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/camera/CameraComponents.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/gameplay/GameplayComponents.h"
#include "src/objects/ObjectCatalogue.h"
#include "src/util/UtilComponents.h"
#include "tests/support/WorldFixture.h"

namespace gameplay_test {

// The shipped model catalogue (assets/Objects/catalogue.json), read once per test program;
// its models are built on first use and kept, so later worlds build templates quickly.
inline const engine::ModelCatalogue& ShippedModels() {
  static const engine::ModelCatalogue models = [] {
    auto root = engine::Resources::Root();
    if (!root) ADD_FAILURE() << root.ErrorMessage();
    auto loaded =
        engine::ModelCatalogue::Load(root ? (*root / "Objects" / "catalogue.json").string() : "");
    if (!loaded) ADD_FAILURE() << loaded.ErrorMessage();
    return loaded ? std::move(loaded).Value() : engine::ModelCatalogue();
  }();
  return models;
}

// Every component type the game's templates and copies use.
inline void RegisterAllComponents() {
  engine::RegisterPhysicsComponents();
  engine::RegisterRenderComponents();
  engine::RegisterCameraComponents();
  Game::RegisterUtilComponents();
  Game::RegisterGameplayComponents();
}

// The first twelve identifiers of group 1, enough for most tests (building every model
// takes seconds under the sanitizers).
inline bool FirstTwelve(std::string_view id) {
  return id.rfind("[1]0", 0) == 0 && id.size() == 6 && id.substr(4) <= "12";
}

// A headless world with board-object templates of the shipped catalogue (those `include`
// accepts; all by default) under a hidden node and an empty pool node, as the game flow
// holds them.
class CatalogueFixture : public testing_support::WorldFixture {
 protected:
  explicit CatalogueFixture(std::function<bool(std::string_view)> include = {}) {
    RegisterAllComponents();
    world.SetScreenSize(1080, 1920);
    templatesRoot = world.CreateObject("Object3DTemplates");
    catalogue =
        Game::BoardObjectTemplates::Build(ShippedModels(), templatesRoot->GetTransform(), include);
    poolNode = world.CreateObject("Object3DPool");
  }

  void SetUp() override {
    ASSERT_GT(catalogue.GetTotalObject3D(), 0) << "the shipped catalogue did not load";
  }

  engine::SceneObject* templatesRoot = nullptr;
  engine::SceneObject* poolNode = nullptr;
  Game::ObjectCatalogue catalogue;
};

}  // namespace gameplay_test
