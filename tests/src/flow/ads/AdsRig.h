/*
 * Builds a small running game around the ad placement policy, so that tests can drive the policy
 * through real screens, sound and stored preferences. The constructor works from the bottom up:
 * component types and resources, the store and profile, the UI scene, the sound, and last the
 * policy, which takes references to what came before. Tests then move `now`, script `ads` and run
 * frames of the world they passed in, and read the outcome from the loading screen, the music
 * volume and the recorded calls. The world is borrowed and must outlive the rig, whose destructor
 * still writes to it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteFiles.h"
#include "engine/canvas/Text.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/audio/AudioConfig.h"
#include "src/audio/SoundManager.h"
#include "src/flow/ads/AdPlacementPolicy.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/screens/PrepareAdUI.h"
#include "src/screens/ScreenComponents.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenSprites.h"
#include "src/ui/UIComponents.h"
#include "src/ui/UIManager.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "tests/support/ScriptedAdManager.h"

namespace ads_test {

// What the ad policy works among, as the game sets it up: the screen manager over the shipped
// screen templates (UI camera, input dispatcher, layer 0 at the 1080 x 1920 reference with
// the game area filling it), the sound manager with one looping music track, a profile on a
// store of its own, a scripted ad manager and the policy over them with a clock the test
// moves (`now`, Unix seconds). The screen is half the reference size, so one screen pixel is
// two game-area units.
class AdsRig {
 public:
  // Both axes are exactly half the reference resolution, so the canvas scale is 0.5 whichever axis
  // the scaler goes by.
  static constexpr int ScreenWidth = 540;
  static constexpr int ScreenHeight = 960;

  explicit AdsRig(engine::World& world) : _world(world) {
    engine::RegisterCanvasComponents();
    engine::RegisterCameraComponents();
    Velmoth::Common::UI::RegisterUIComponents();
    Velmoth::Common::UI::RegisterWidgetComponents();
    Game::RegisterScreenComponents();
    engine::Resources::SetRoot(std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets");
    engine::SpriteFiles::Install();
    Game::ScreenSprites::Install();
    world.SetScreenSize(ScreenWidth, ScreenHeight);

    // mkdtemp writes the real name over the six X's, so it needs a writable string, and `pattern`
    // holds the folder's path afterwards. A folder for each rig keeps tests that run side by side
    // out of one another's stores. ASSERT macros cannot be used in a constructor, hence
    // ADD_FAILURE.
    std::string pattern = (std::filesystem::temp_directory_path() / "velmoth-ads-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder = pattern;
    prefs = std::make_unique<engine::Preferences>(folder / "prefs.sqlite");
    // A failed load marks the test as failed but leaves `configs` empty, and the rig is still
    // built to the end.
    auto loaded = Game::ResourceConfigs::Load();
    EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    if (loaded) configs = loaded.Value();
    profile = std::make_unique<Game::PlayerProfile>(*prefs, configs);
    world.System<Game::ScreenContext>().Profile = profile.get();

    engine::SceneObject* cam = world.CreateObject("UICamera");
    camera = cam->AddComponent<engine::Camera>();
    camera->Orthographic = true;
    engine::SceneObject* events = world.CreateObject("EventSystem");
    events->AddComponent<engine::EventSystem>();
    layer = world.CreateObject("UILayer0");
    layer->SetLayer(engine::Layers::NameToLayer("UI"));
    layer->AddComponent<engine::RectTransform>();
    layer->AddComponent<engine::Canvas>();
    layer->AddComponent<engine::CanvasScaler>()->ReferenceResolution = {1080, 1920};
    engine::SceneObject* area = world.CreateObject("GameRect", layer);
    gameRect = area->AddComponent<engine::RectTransform>();
    gameRect->Stretch();

    engine::SceneObject* o = world.CreateObject("UIManager");
    // The object stays inactive while the component is added and configured, so the manager goes
    // active only with its settings in place.
    o->SetActive(false);
    manager = o->AddComponent<Velmoth::Common::UI::UIManager>();
    Velmoth::Common::UI::UIManager::Settings s;
    s.BaseUIPath = "UI";
    s.CameraUI = camera;
    s.EventSystem = events;
    s.UILayers = {layer};
    s.GameRect = gameRect;
    manager->Configure(s);
    o->SetActive(true);

    sound = world.CreateObject("SoundManager")->AddComponent<Game::SoundManager>();
    sound->SetSounds({});
    // Thirty seconds of mono silence, 22050 * 30 = 661500 samples: the tests look at the volume of
    // the music source, not at what it plays.
    std::vector<float> silence(22050 * 30, 0.0f);
    sound->Play({Game::AudioConfig::AudioType::BGM,
                 std::make_shared<engine::AudioClip>(std::move(silence), 22050, 1, "music")});

    // The clock captures `this` and reads `now` at each call, so a test's change counts at once,
    // and the rig must stay at the address where it was built.
    policy = std::make_unique<Game::AdPlacementPolicy>(ads, *prefs, *profile, world.Routines(),
                                                       [this] { return now; });
  }
  ~AdsRig() {
    // The policy goes first because it refers to the profile, the store and `ads`. The screens are
    // released while the context still has a profile, then that raw pointer is cleared before the
    // profile dies. The store follows the profile built on it, and the folder goes last. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    policy.reset();
    if (manager) manager->ReleaseAllUIInstances();
    _world.System<Game::ScreenContext>().Profile = nullptr;
    profile.reset();
    prefs.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // The loading-ad screen shown now (not yet released), or null.
  Game::PrepareAdUI* LoadingScreen() const {
    engine::SceneObject* o = manager->GetLoadedUI(Game::PrepareAdUI::Name);
    // A screen can be loaded and yet hidden, so being found by name is not enough.
    if (!o || !o->ActiveInHierarchy()) return nullptr;
    return o->GetComponent<Game::PrepareAdUI>();
  }
  std::string LoadingText() const {
    Game::PrepareAdUI* screen = LoadingScreen();
    // Any link of this chain may be null; the placeholder text then makes a comparison fail
    // readably instead of crashing.
    engine::Transform* t = screen ? screen->Object().GetTransform().Find("Panel/Loading") : nullptr;
    auto* text = t ? t->Object().GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : std::string("<no loading screen>");
  }
  // The volume of the looping music source.
  float MusicVolume() const {
    for (engine::AudioSource* s : sound->ActiveSources())
      if (s->Loop()) return s->Volume();
    ADD_FAILURE() << "no music plays";
    return -1;
  }
  // The manager's calls since the last Take.
  std::vector<std::string> TakeCalls() { return std::exchange(ads.calls, {}); }

  engine::World& _world;
  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> prefs;
  Game::ResourceConfigs configs;
  std::unique_ptr<Game::PlayerProfile> profile;
  engine::Camera* camera = nullptr;
  engine::SceneObject* layer = nullptr;
  engine::RectTransform* gameRect = nullptr;
  Velmoth::Common::UI::UIManager* manager = nullptr;
  Game::SoundManager* sound = nullptr;
  testing_support::ScriptedAdManager ads;
  int64_t now = 1000;
  std::unique_ptr<Game::AdPlacementPolicy> policy;
};

}  // namespace ads_test
