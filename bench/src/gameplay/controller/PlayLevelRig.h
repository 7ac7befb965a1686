#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/src/gameplay/controller/PhysicsClock.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraComponents.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasComponents.h"
#include "engine/canvas/CanvasScaler.h"
#include "engine/canvas/EventSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/canvas/SpriteCatalog.h"
#include "engine/canvas/SpriteFiles.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/RenderComponents.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/flow/ObjectFactory.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/gameplay/EffectManager.h"
#include "src/gameplay/GBoard.h"
#include "src/gameplay/GHolder.h"
#include "src/gameplay/GObject.h"
#include "src/gameplay/GameplayComponents.h"
#include "src/gameplay/GameplayController.h"
#include "src/gameplay/PlayerController.h"
#include "src/levels/LevelData.h"
#include "src/objects/ObjectCatalogue.h"
#include "src/screens/PlayScreenComponents.h"
#include "src/screens/ScreenComponents.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenSprites.h"
#include "src/ui/UIComponents.h"
#include "src/ui/UIManager.h"
#include "src/ui/widgets/WidgetComponents.h"
#include "src/util/UtilComponents.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedBoosterOffer.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace play_bench {

// A level in play as the game flow builds it, without a window: every board-object template
// of the shipped catalogue, the object factory over them, the gameplay camera, the screen
// framework (user-interface camera, input dispatcher, one root canvas at 1080 x 1920
// reference), the shipped sprites and screens, a player profile on a temporary store and
// scripted ads, events and booster offer; the play controller set up on its own object for
// the seven-slot holder. `world` must be made before the rig, without a physics world yet
// (the rig brackets it with its physics clock), and outlive it; the caller steps it
// (headless host or window).
//
// Load() loads a level of `entries` identifiers (50 unless told), three copies each (150
// objects), spread over the catalogue (an identifier comes back when there are more entries
// than templates). PickNext() plays the way a steady player does: a tap on a board object in
// sight, chosen so that groups complete and the holder never fills.
class PlayLevelRig {
 public:
  static constexpr int LevelEntries = 50;

  PlayLevelRig(engine::World& world, int screenWidth, int screenHeight, int entries = LevelEntries)
      : input(world), _world(world), _entries(entries) {
    engine::Log::SetEnabled(false);
    engine::Random::Seed(12345);
    _physicsTimed = PhysicsClock::Install(world);
    world.SetScreenSize(screenWidth, screenHeight);

    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterCameraComponents();
    engine::RegisterCanvasComponents();
    Game::RegisterUtilComponents();
    Game::RegisterGameplayComponents();
    Velmoth::Common::UI::RegisterUIComponents();
    Velmoth::Common::UI::RegisterWidgetComponents();
    Game::RegisterPlayScreenComponents();
    Game::RegisterScreenComponents();
    engine::Resources::SetRoot(std::filesystem::path(VELMOTH_SOURCE_DIR) / "assets");
    engine::SpriteFiles::Install();
    Game::ScreenSprites::Install();

    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmoth-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) _folder = pattern;
    _prefs = std::make_unique<engine::Preferences>(
        _folder.empty() ? std::filesystem::temp_directory_path() / "velmoth-bench-prefs.sqlite"
                        : _folder / "prefs.sqlite");
    auto configs = Game::ResourceConfigs::Load();
    if (configs) _configs = std::move(configs).Value();
    _profile = std::make_unique<Game::PlayerProfile>(*_prefs, _configs);
    _economy = std::make_unique<Game::EconomyRules>(*_profile);
    _offer = std::make_unique<testing_support::ScriptedBoosterOffer>(_profile.get());
    world.System<Game::ScreenContext>().Profile = _profile.get();

    BuildScreens();
    auto models = engine::ModelCatalogue::Load(VELMOTH_SOURCE_DIR "/assets/Objects/catalogue.json");
    if (models) _models = std::move(models).Value();
    engine::SceneObject* templates = world.CreateObject("Object3DTemplates");
    catalogue = Game::BoardObjectTemplates::Build(_models, templates->GetTransform());
    engine::SceneObject* pool = world.CreateObject("Object3DPool");
    _factory = std::make_unique<Game::ObjectFactory>(catalogue, pool->GetTransform());
    _factory->SetupFactory();
    auto cam = engine::Resources::InstantiateTemplate("Gameplay/GameplayCamera", nullptr, &world);
    if (cam) camera = (*cam)->GetComponent<engine::Camera>();

    engine::SceneObject* node = world.CreateObject("GameplayController");
    controller = node->AddComponent<Game::GameplayController>();
    Game::GameplayServices services;
    services.Profile = _profile.get();
    services.Economy = _economy.get();
    services.Ads = &_ads;
    services.Events = &_events;
    services.BoosterOffer = _offer.get();
    controller->Setup(camera, _factory.get(), Game::GameMode::SevenSlot, services);
    controller->OnLevelCompleted = [this](const Game::LevelData&, int) { ++completed; };

    level.Index = 40;
    level.Duration = 600;
    const int total = catalogue.GetTotalObject3D();
    for (int i = 0; i < _entries && total > 0; ++i)
      level.Board.push_back(catalogue.GetTemplateIDByIndex(i * total / _entries % total));
    _events.onGameStart = [this](int, std::string_view) { ++loadSteps; };
  }

  ~PlayLevelRig() {
    if (controller && controller->Screen()) controller->Exit();
    if (auto* m = Velmoth::Common::UI::UIManager::Instance()) m->ReleaseAllUIInstances();
    _world.Step(1.0f / 60);
    _world.System<Game::ScreenContext>().Profile = nullptr;
    engine::SpriteCatalog::Clear();
    // The store goes last: the profile writes to it.
    _offer.reset();
    _economy.reset();
    _profile.reset();
    _prefs.reset();
    std::error_code ignored;
    if (!_folder.empty()) std::filesystem::remove_all(_folder, ignored);
  }
  PlayLevelRig(const PlayLevelRig&) = delete;
  PlayLevelRig& operator=(const PlayLevelRig&) = delete;

  // Everything the level needs is there: catalogue, camera, controller with its pieces.
  bool Ready() const {
    return catalogue.GetTotalObject3D() >= std::min(_entries, LevelEntries) && camera &&
           controller && controller->Board() && controller->Holder() && controller->Player() &&
           controller->Screen() && controller->Effects();
  }

  void Load() { controller->LoadLevel(level, "home"); }
  bool Placed() const { return controller->Board()->ObjectCount() > 0; }
  // Every object of the level is listed on the board (a drop spread over frames has ended).
  bool AllPlaced() const { return controller->Board()->ObjectCount() == level.Board.size() * 3; }
  // Board objects that did not come to lie inside the walls: outside the inner area
  // (with a margin of half an object, as they lie against a wall) or below the ground.
  int OutsideBox() const {
    const engine::Aabb area = controller->Board()->InnerArea();
    int outside = 0;
    for (Game::GObject* o : controller->Board()->Objects()) {
      const engine::Vector3 p = o->GetTransform().Position();
      if (p.x < area.Min.x - 0.5f || p.x > area.Max.x + 0.5f || p.z < area.Min.z - 0.5f ||
          p.z > area.Max.z + 0.5f || p.y < -0.5f)
        ++outside;
    }
    return outside;
  }
  bool PileAsleep() const {
    for (Game::GObject* o : controller->Board()->Objects())
      if (o->Body() && !o->Body()->IsSleeping()) return false;
    return true;
  }
  // The CPU time of the last frame's physics step; 0 where the physics world was there
  // before the rig, so that the clock cannot bracket it.
  int64_t PhysicsNanosLastFrame() const {
    return _physicsTimed ? PhysicsClock::LastFrameNanos(_world) : 0;
  }

  // One step of a steady player's taps, to be called once a frame: every `every` frames a
  // finger goes down on a visible board object and is lifted the frame after. False when
  // the finger should have gone down and no object was visible.
  bool PickNext(int frame, int every) {
    if (_down) {
      input.Up(*_down);
      _down.reset();
      return true;
    }
    if (frame % every != 0) return true;
    const std::optional<engine::Vector2> at = NextTarget();
    if (!at) return false;
    input.Down(*at);
    _down = at;
    ++taps;
    return true;
  }

  engine::Vector2 Centre() const {
    return {static_cast<float>(_world.ScreenWidth()) / 2,
            static_cast<float>(_world.ScreenHeight()) / 2};
  }

  Game::ObjectCatalogue catalogue;
  engine::Camera* camera = nullptr;
  Game::GameplayController* controller = nullptr;
  Game::LevelData level;
  engine::InputSimulator input;
  int completed = 0;
  int taps = 0;
  // Load steps run so far (the frame a level's attempt begins in).
  int loadSteps = 0;

 private:
  void BuildScreens() {
    engine::SceneObject* cam = _world.CreateObject("UICamera");
    auto* uiCamera = cam->AddComponent<engine::Camera>();
    uiCamera->Orthographic = true;
    engine::SceneObject* events = _world.CreateObject("EventSystem");
    events->AddComponent<engine::EventSystem>();
    engine::SceneObject* layer = _world.CreateObject("UILayer0");
    layer->SetLayer(engine::Layers::NameToLayer("UI"));
    layer->AddComponent<engine::RectTransform>();
    layer->AddComponent<engine::Canvas>();
    layer->AddComponent<engine::CanvasScaler>();
    engine::SceneObject* o = _world.CreateObject("UIManager");
    o->SetActive(false);
    auto* manager = o->AddComponent<Velmoth::Common::UI::UIManager>();
    Velmoth::Common::UI::UIManager::Settings s;
    s.BaseUIPath = "UI";
    s.CameraUI = uiCamera;
    s.EventSystem = events;
    s.UILayers = {layer};
    manager->Configure(s);
    o->SetActive(true);
  }

  // A screen point where `obj` is the first touchable thing under the finger.
  std::optional<engine::Vector2> VisiblePoint(Game::GObject* obj) const {
    const engine::Aabb b = obj->Bounds();
    if (b.IsEmpty()) return std::nullopt;
    const engine::Vector3 c = b.Center();
    const engine::Vector3 h = b.Size() * 0.3f;
    const engine::Vector3 samples[] = {c,
                                       {c.x - h.x, c.y, c.z},
                                       {c.x + h.x, c.y, c.z},
                                       {c.x, c.y, c.z - h.z},
                                       {c.x, c.y, c.z + h.z}};
    for (const engine::Vector3& s : samples) {
      engine::Vector2 p(camera->WorldToScreenPoint(s));
      if (controller->Player()->ObjectUnder(p) == obj) return p;
    }
    return std::nullopt;
  }

  // Where to tap next, as a player who looks before tapping: the identifier the holder
  // holds most of (short of a full group) when its group can be completed from what is in
  // sight, else one with a full group in sight, else one whose group the holder and the
  // sight make up, else anything in sight.
  std::optional<engine::Vector2> NextTarget() const {
    std::map<std::string, int> held;
    for (Game::GObject* o : controller->Holder()->GetHolderObjects()) ++held[o->ID];
    std::map<std::string, std::vector<engine::Vector2>> seen;
    for (Game::GObject* o : controller->Board()->Objects())
      if (auto p = VisiblePoint(o)) seen[o->ID].push_back(*p);
    if (seen.empty()) return std::nullopt;
    auto heldOf = [&](const std::string& id) {
      auto it = held.find(id);
      return it == held.end() ? 0 : it->second % 3;
    };
    for (int want = 2; want >= 1; --want)
      for (const auto& [id, points] : seen)
        if (heldOf(id) == want && static_cast<int>(points.size()) >= 3 - want) return points[0];
    for (const auto& [id, points] : seen)
      if (heldOf(id) == 0 && points.size() >= 3) return points[0];
    for (const auto& [id, points] : seen)
      if (heldOf(id) + static_cast<int>(points.size()) >= 3) return points[0];
    return seen.begin()->second[0];
  }

  engine::World& _world;
  int _entries;
  // The rig's own temporary folder; empty when none could be made.
  std::filesystem::path _folder;
  std::unique_ptr<engine::Preferences> _prefs;
  Game::ResourceConfigs _configs;
  std::unique_ptr<Game::PlayerProfile> _profile;
  std::unique_ptr<Game::EconomyRules> _economy;
  testing_support::ScriptedAdPlacements _ads;
  testing_support::ScriptedGameplayEvents _events;
  std::unique_ptr<testing_support::ScriptedBoosterOffer> _offer;
  engine::ModelCatalogue _models;
  std::unique_ptr<Game::ObjectFactory> _factory;
  std::optional<engine::Vector2> _down;
  bool _physicsTimed = false;
};

}  // namespace play_bench
