#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/SpriteFiles.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "src/core/ResourceID.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/screens/PlayScreenComponents.h"
#include "src/screens/PlayUI.h"
#include "src/ui/UIComponents.h"
#include "src/ui/UIManager.h"
#include "src/ui/widgets/UITapSound.h"
#include "src/ui/widgets/WidgetComponents.h"

namespace screens_test {

// Booster records of the tests' own: Hint from level 3 (2 in stock), Time from level 5
// (1), Undo from level 8 (none).
inline std::vector<Game::ResourceConfig> BoosterRecords() {
  using Game::ResourceID;
  return {
      {ResourceID::Coin, "Coin", "", "coin", 1, 0, 0},
      {ResourceID::Hint, "Hint", "", "booster_hint", 3, 2, 300},
      {ResourceID::Time, "Time", "", "booster_time", 5, 1, 400},
      {ResourceID::Undo, "Undo", "", "booster_undo", 8, 0, 200},
  };
}

// The screen framework as the game sets it up (UI camera, input dispatcher, one layer
// root canvas at 1080 x 1920 reference), the shipped sprites and templates, and a player
// profile on a store of its own; Show() shows "PlayUI" and sets it up with handlers that
// record what they are called with.
class PlayScreenRig {
 public:
  explicit PlayScreenRig(engine::World& world) : _world(world), configs(BoosterRecords()) {
    engine::RegisterCanvasComponents();
    engine::RegisterCameraComponents();
    Velmoth::Common::UI::RegisterUIComponents();
    Velmoth::Common::UI::RegisterWidgetComponents();
    Game::RegisterPlayScreenComponents();
    const char* env = std::getenv("VELMOTH_ASSETS");
    engine::Resources::SetRoot(env && *env ? std::filesystem::path(env)
                                           : std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets");
    engine::SpriteFiles::Install();

    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-screens-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    profile = std::make_unique<Game::PlayerProfile>(*prefs, configs);
    economy = std::make_unique<Game::EconomyRules>(*profile);

    engine::SceneObject* cam = world.CreateObject("UICamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->Orthographic = true;
    eventSystem = world.CreateObject("EventSystem");
    eventSystem->AddComponent<engine::EventSystem>();
    layer = world.CreateObject("UILayer0");
    layer->SetLayer(engine::Layers::NameToLayer("UI"));
    layer->AddComponent<engine::RectTransform>();
    layer->AddComponent<engine::Canvas>();
    layer->AddComponent<engine::CanvasScaler>();

    engine::SceneObject* o = world.CreateObject("UIManager");
    o->SetActive(false);
    manager = o->AddComponent<Velmoth::Common::UI::UIManager>();
    Velmoth::Common::UI::UIManager::Settings s;
    s.BaseUIPath = "UI";
    s.CameraUI = camera;
    s.EventSystem = eventSystem;
    s.UILayers = {layer};
    manager->Configure(s);
    o->SetActive(true);
    Game::UITapSound::Set([this] { journal.push_back("tap"); });
  }
  ~PlayScreenRig() {
    Game::UITapSound::Set(nullptr);
    // The screen listens to the profile: it goes first, where the world outlives the rig.
    if (engine::SceneObject* shown = _world.FindById(screenId)) _world.DestroyImmediate(shown);
    engine::SpriteCatalog::Clear();
    economy.reset();
    profile.reset();
    prefs.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  Game::PlayUI* Show() {
    screen = manager->ShowUIOnTop<Game::PlayUI>("PlayUI");
    EXPECT_NE(screen, nullptr) << "the play screen did not load";
    if (!screen) return nullptr;
    screenId = screen->Object().Id();
    screen->Setup(
        *profile, *economy, [this] { journal.push_back("pause"); },
        [this](Game::ResourceID t) { journal.push_back("booster " + std::string(ToString(t))); });
    return screen;
  }

  engine::World& _world;
  Game::ResourceConfigs configs;
  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> prefs;
  std::unique_ptr<Game::PlayerProfile> profile;
  std::unique_ptr<Game::EconomyRules> economy;
  engine::Camera* camera = nullptr;
  engine::SceneObject* eventSystem = nullptr;
  engine::SceneObject* layer = nullptr;
  Velmoth::Common::UI::UIManager* manager = nullptr;
  Game::PlayUI* screen = nullptr;
  engine::ObjectId screenId = 0;
  // What the screen's handlers and the tap sound were called with, in order.
  std::vector<std::string> journal;
};

}  // namespace screens_test
