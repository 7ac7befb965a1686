#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "src/core/C.h"
#include "src/flow/ObjectFactory.h"
#include "src/gameplay/G7Holder.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/IGameController.h"
#include "src/gameplay/PlayerController.h"
#include "tests/src/gameplay/BoardLayout.h"
#include "tests/src/gameplay/CatalogueFixture.h"

namespace flow_test {

// The play controller's pick cycle and nothing more: a released object goes to the holder;
// when it has arrived and a group has settled, the group is collected, goes back to the
// factory and the gaps close. Counts what happens so tests can check the road of a pick.
class PickController : public Game::IGameController {
 public:
  engine::Camera* CameraGameplay() const override { return Camera; }
  Game::IObjectFactory* GFactory() const override { return Factory; }
  void SetGFactory(Game::IObjectFactory* factory) override { Factory = factory; }
  bool IsOver() const override { return false; }
  bool IsPause() const override { return false; }

  void SelectObject3D(Game::GObject* obj) override {
    ++Selections;
    if (!Holder->CanAddObject() || !Holder->AddObject(obj, [this, obj] { OnArrived(obj); })) {
      ++Refused;
      return;
    }
    obj->EnableCollider(false);
    obj->EnableTouch(false);
    Board->RemoveObject(obj);
    ++Flying;
  }

  // Nothing on its way to the holder, no collection running.
  bool Idle() const {
    if (Flying > 0 || Collecting > 0) return false;
    for (Game::GObject* o : Holder->GetHolderObjects())
      if (o->IsAnimation) return false;
    return true;
  }

  engine::Camera* Camera = nullptr;
  Game::IObjectFactory* Factory = nullptr;
  Game::GBoard* Board = nullptr;
  Game::G7Holder* Holder = nullptr;
  int Selections = 0;
  int Refused = 0;
  int Flying = 0;
  int Collecting = 0;
  int Collections = 0;

 private:
  void OnArrived(Game::GObject* obj) {
    --Flying;
    if (!Holder->CanMatchInHolder()) return;
    std::vector<int> indexs;
    std::vector<Game::GObject*> group = Holder->GetCollectableObjects(obj, indexs);
    if (group.empty()) return;
    ++Collecting;
    Holder->StartRoutine(Holder->RoutineCollectObject(Factory, group, [this](engine::Vector3) {
      Holder->SortingHolderObjects();
      --Collecting;
      ++Collections;
    }));
  }
};

// The board scene as the play controller builds it: the gameplay camera, then under a
// "GameplayController" node the board group (walls fitted from the portrait anchors) and the
// seven-slot holder, with the real object factory over the shipped catalogue's templates.
class BoardSceneFixture : public gameplay_test::CatalogueFixture {
 protected:
  explicit BoardSceneFixture(std::function<bool(std::string_view)> include)
      : CatalogueFixture(std::move(include)), factory(catalogue, poolNode->GetTransform()) {
    factory.SetupFactory();
    camera = Load<engine::Camera>("Gameplay/GameplayCamera", nullptr);
    controllerNode = world.CreateObject("GameplayController");
    board = Load<Game::GBoard>("Gameplay/BoardGroup", controllerNode);
    holder = Load<Game::G7Holder>("Gameplay/Holders/G7Holder", controllerNode);
    if (!camera || !board || !holder) return;
    player = board->Object().GetComponentInChildren<Game::PlayerController>();
    control.Camera = camera;
    control.Factory = &factory;
    control.Board = board;
    control.Holder = holder;
    const Game::PlayAreaAnchors anchors = gameplay_test::PortraitAnchors();
    board->Setup(&control, anchors);
    holder->Setup(&control, anchors.BlockHolder);
    if (player) player->Setup(&control, board);
  }

  void SetUp() override {
    CatalogueFixture::SetUp();
    ASSERT_TRUE(camera && board && holder && player) << "the gameplay templates did not load";
  }

  template <class T>
  T* Load(const char* path, engine::SceneObject* parent) {
    auto made = engine::Resources::InstantiateTemplate(
        path, parent ? &parent->GetTransform() : nullptr, &world);
    if (!made) {
      ADD_FAILURE() << made.ErrorMessage();
      return nullptr;
    }
    return (*made)->GetComponent<T>();
  }

  // Places CountMatch objects of every board entry as the play controller loads a level:
  // named "Object_<id>", under the controller node, listed on the board, dropped from a
  // random point above the board's centre. Returns them in the order they were made.
  std::vector<Game::GObject*> PlaceLevel(const std::vector<std::string>& boardIds) {
    std::vector<Game::GObject*> placed;
    for (const std::string& id : boardIds) {
      for (int j = 0; j < Game::C::GameConfig::CountMatch; ++j) {
        engine::Transform* t = factory.GetObject3D(id);
        EXPECT_NE(t, nullptr) << id;
        if (!t) continue;
        t->Object().SetName("Object_" + id);
        t->SetParent(&controllerNode->GetTransform());
        t->SetLocalScale(engine::Vector3(1));
        auto* obj = t->Object().GetComponent<Game::GObject>();
        board->AddObject(obj);
        const engine::Vector3 c = board->CenterBoard;
        t->SetLocalPosition({c.x + engine::Random::Range(-3.0f, 3.0f),
                             engine::Random::Range(1.0f, 5.0f),
                             c.z + engine::Random::Range(-3.0f, 3.0f)});
        placed.push_back(obj);
      }
    }
    return placed;
  }

  engine::Vector2 Screen(const engine::Vector3& world) const {
    return engine::Vector2(camera->WorldToScreenPoint(world));
  }

  Game::ObjectFactory factory;
  PickController control;
  engine::Camera* camera = nullptr;
  engine::SceneObject* controllerNode = nullptr;
  Game::GBoard* board = nullptr;
  Game::G7Holder* holder = nullptr;
  Game::PlayerController* player = nullptr;
};

}  // namespace flow_test
