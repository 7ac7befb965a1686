#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/Text.h"
#include "engine/input/Input.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "src/core/TypeLose.h"
#include "src/flow/ObjectFactory.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/levels/LevelData.h"
#include "src/screens/GameOverUI.h"
#include "src/screens/PlayUI.h"
#include "src/screens/ScreenComponents.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenSprites.h"
#include "src/ui/UIController.h"
#include "src/ui/UIManager.h"
#include "tests/src/gameplay/CatalogueFixture.h"
#include "tests/src/screens/PlayScreenRig.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedBoosterOffer.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace gameplay_test {

// The play controller as the game flow makes it: on its own scene object, set up with the
// gameplay camera, the real object factory over the catalogue objects `include` accepts (the
// first twelve by default), the shipped screens on the screen manager, and scripted ads,
// events and booster offer.
class GameplayControllerTest : public CatalogueFixture {
 protected:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  using GameplayController = Game::GameplayController;
  using GObject = Game::GObject;
  using TypeLose = Game::TypeLose;

  explicit GameplayControllerTest(std::function<bool(std::string_view)> include = FirstTwelve)
      : CatalogueFixture(std::move(include)),
        rig(world),
        factory(catalogue, poolNode->GetTransform()),
        offer(rig.profile.get()),
        input(world) {
    Game::RegisterScreenComponents();
    Game::ScreenSprites::Install();
    world.System<Game::ScreenContext>().Profile = rig.profile.get();
    factory.SetupFactory();
    auto cam = engine::Resources::InstantiateTemplate("Gameplay/GameplayCamera", nullptr, &world);
    if (cam) camera = (*cam)->GetComponent<engine::Camera>();
    engine::SceneObject* node = world.CreateObject("GameplayController");
    controller = node->AddComponent<GameplayController>();
    Game::GameplayServices services;
    services.Profile = rig.profile.get();
    services.Economy = rig.economy.get();
    services.Ads = &ads;
    services.Events = &events;
    services.BoosterOffer = &offer;
    controller->Setup(camera, &factory, Game::GameMode::SevenSlot, services);
    controller->OnHome = [this] { ++homes; };
    controller->OnLevelCompleted = [this](const Game::LevelData& level, int stars) {
      completed.push_back({level.Index, stars, Seconds()});
    };
  }
  ~GameplayControllerTest() override {
    if (controller->Screen()) controller->Exit();
    // Every screen goes while the profile it listens to is still there.
    if (auto* manager = Velmoth::Common::UI::UIManager::Instance())
      manager->ReleaseAllUIInstances();
    RunFrame();
    world.System<Game::ScreenContext>().Profile = nullptr;
  }

  void SetUp() override {
    CatalogueFixture::SetUp();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(controller->Board() && controller->Holder() && controller->Player() &&
                controller->Screen() && controller->Effects());
  }

  float Seconds() const { return static_cast<float>(Frame()) / 60.0f; }
  std::string Id(int i) const { return catalogue.GetTemplateIDByIndex(i); }

  // Loads a level of `ids` and lets the pile settle.
  void Load(std::vector<std::string> ids, int duration, float settle = 3.0f) {
    level.Index = 1;
    level.Board = std::move(ids);
    level.Duration = duration;
    controller->LoadLevel(level, "home");
    RunSeconds(settle);
  }
  std::vector<std::string> Ids(int n) const {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(Id(i));
    return out;
  }

  bool StepUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      RunFrame();
    }
    return done();
  }
  // Nothing flying to the holder, no collection running.
  bool Idle() const {
    if (controller->PicksUnderWay() > 0) return false;
    for (GObject* o : controller->Holder()->GetHolderObjects())
      if (o->IsAnimation) return false;
    return true;
  }
  void WaitIdle() {
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  }

  // A screen point where `obj` is the first touchable thing under the finger.
  std::optional<Vector2> VisiblePoint(GObject* obj) const {
    const engine::Aabb b = obj->Bounds();
    if (b.IsEmpty()) return std::nullopt;
    const Vector3 c = b.Center();
    const Vector3 h = b.Size() * 0.3f;
    const Vector3 samples[] = {c,
                               {c.x - h.x, c.y, c.z},
                               {c.x + h.x, c.y, c.z},
                               {c.x, c.y, c.z - h.z},
                               {c.x, c.y, c.z + h.z}};
    for (const Vector3& s : samples) {
      Vector2 p(camera->WorldToScreenPoint(s));
      if (controller->Player()->ObjectUnder(p) == obj) return p;
    }
    return std::nullopt;
  }
  // The visible board object of identifier `id` that stands highest, or null.
  GObject* Visible(const std::string& id) const {
    GObject* best = nullptr;
    for (GObject* o : controller->Board()->Objects())
      if (o->ID == id && VisiblePoint(o) &&
          (!best || o->GetTransform().Position().y > best->GetTransform().Position().y))
        best = o;
    return best;
  }
  // Touches a visible object of `id` and lifts the finger, as a player picks it.
  GObject* Pick(const std::string& id) {
    GObject* obj = Visible(id);
    EXPECT_NE(obj, nullptr) << "no visible " << id;
    if (!obj) return nullptr;
    const Vector2 p = *VisiblePoint(obj);
    input.Down(p);
    RunFrame();
    input.Up(p);
    RunFrame();
    EXPECT_FALSE(controller->Board()->Contains(obj)) << id << " was not picked";
    return obj;
  }

  // The screen of type T shown now, or null.
  template <class T>
  T* Shown(const char* name) const {
    auto* manager = Velmoth::Common::UI::UIManager::Instance();
    engine::SceneObject* o = manager->GetLoadedUI(name);
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    T* screen = o->GetComponent<T>();
    return screen && !screen->IsClosing() ? screen : nullptr;
  }
  // Taps the button at `path` under the screen named `name` like a finger.
  void Tap(const char* name, const std::string& path) {
    auto* manager = Velmoth::Common::UI::UIManager::Instance();
    engine::SceneObject* root = manager->GetLoadedUI(name);
    ASSERT_NE(root, nullptr) << name;
    engine::Transform* t = root->GetTransform().Find(path);
    ASSERT_NE(t, nullptr) << path;
    engine::ScreenRect r =
        manager->GetScreenRect(t->Object().GetComponent<engine::RectTransform>());
    const Vector2 at{r.X + r.Width / 2, r.Y + r.Height / 2};
    input.Down(at);
    RunFrame();
    input.Up(at);
    RunFrame();
  }
  std::string CountdownText() const { return controller->Screen()->TextDuration->GetText(); }

  // Fills the holder with one object of each of seven identifiers: lost by a full holder.
  void LoseByFullHolder() {
    for (int i = 0; i < 7; ++i) {
      Pick(Id(i));
      WaitIdle();
    }
    RunFrames(2);
  }
  // Lets the countdown run out.
  void LoseByTime() {
    controller->AddTime(0.1f - controller->CurrentTimer());
    ASSERT_TRUE(StepUntil([&] { return controller->IsOver(); }));
    RunFrames(2);
  }
  // Past the game-over screen's reason panel to the revive offer.
  void OpenOffer(TypeLose type) {
    RunSeconds(0.5f);
    Tap("GameOverUI", type == TypeLose::FullHolder ? "FullHolder/BtnNext" : "TimeUp/BtnNext");
    RunSeconds(Game::GameOverUI::StepInterval + 0.1f);
  }

  struct Completion {
    int Index;
    int Stars;
    float At;
  };

  screens_test::PlayScreenRig rig;
  Game::ObjectFactory factory;
  testing_support::ScriptedAdPlacements ads;
  testing_support::ScriptedGameplayEvents events;
  testing_support::ScriptedBoosterOffer offer;
  engine::InputSimulator input;
  engine::Camera* camera = nullptr;
  GameplayController* controller = nullptr;
  Game::LevelData level;
  int homes = 0;
  std::vector<Completion> completed;
};

}  // namespace gameplay_test
