#include "src/flow/LevelPlayFlow.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/host/PreferencesLink.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/audio/SoundHooks.h"
#include "src/audio/SoundManager.h"
#include "src/core/GameMode.h"
#include "src/flow/ObjectFactory.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/gameplay/GameplayController.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelManager.h"
#include "src/levels/PrefsLevelSource.h"
#include "src/objects/ObjectCatalogue.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenSprites.h"
#include "src/ui/UIManager.h"

namespace Game {

LevelPlayFlow::LevelPlayFlow(engine::World& world, const FirstScene& scene,
                             const Services& services, Options options)
    : _world(world), _scene(scene), _services(services), _options(std::move(options)) {
  VELMOTH_ASSERT(_services.Ads && _services.Events && _services.BoosterOffer,
                 "LevelPlayFlow needs every service");
  VELMOTH_ASSERT(_scene.Manager && _scene.Sound && _scene.GameplayCamera,
                 "LevelPlayFlow needs a loaded first scene");
}

LevelPlayFlow::LevelPlayFlow(engine::World& world, const FirstScene& scene,
                             const Services& services)
    : LevelPlayFlow(world, scene, services, Options{}) {}

LevelPlayFlow::~LevelPlayFlow() {
  if (GameplayController* controller = Controller()) {
    if (controller->Screen()) controller->Exit();
    _world.DestroyImmediate(&controller->Object());
  }
  // Screens listen to the profile: they go while it is still there.
  if (auto* manager = Velmoth::Common::UI::UIManager::Instance()) manager->ReleaseAllUIInstances();
  auto& context = _world.System<ScreenContext>();
  if (context.Profile == _profile.get()) context.Profile = nullptr;
  if (context.Configs == _configs.get()) context.Configs = nullptr;
  _levelManager.reset();
  if (_prefs) _prefs->SaveOrKeepPending();
}

GameplayController* LevelPlayFlow::Controller() const {
  return _controller.Get();
}

engine::Status LevelPlayFlow::Start() {
  VELMOTH_ASSERT(!_started, "LevelPlayFlow::Start runs once");
  _started = true;
  if (_options.Store) {
    _prefs = _options.Store;
  } else {
    _ownedPrefs = _options.PrefsFile.empty()
                      ? std::make_unique<engine::Preferences>()
                      : std::make_unique<engine::Preferences>(_options.PrefsFile);
    _prefs = _ownedPrefs.get();
  }
  engine::Preferences::SetInstance(_prefs);
  _prefsLink = std::make_unique<engine::PreferencesLink>(_world, *_prefs);

  ScreenSprites::Install();
  auto configs = ResourceConfigs::Load();
  if (!configs) return engine::Status::Fail(configs.ErrorMessage());
  _configs = std::make_unique<ResourceConfigs>(std::move(configs).Value());
  _profile = std::make_unique<PlayerProfile>(*_prefs, *_configs);
  _economy = std::make_unique<EconomyRules>(*_profile);
  auto& context = _world.System<ScreenContext>();
  context.Profile = _profile.get();
  context.Configs = _configs.get();
  _scene.Sound->LoadSoundSettings();

  auto root = engine::Resources::Root();
  if (!root) return engine::Status::Fail(root.ErrorMessage());
  auto models = engine::ModelCatalogue::Load((*root / "Objects" / "catalogue.json").string());
  if (!models) return engine::Status::Fail(models.ErrorMessage());
  // The flow's own nodes outlive scene loads, as the flow does.
  engine::SceneObject* templates = _world.CreateObject("Object3DTemplates");
  templates->SetPersistent(true);
  _templatesRoot = templates;
  engine::SceneObject* pool = _world.CreateObject("Object3DPool");
  pool->SetPersistent(true);
  _poolNode = pool;
  _catalogue = std::make_unique<ObjectCatalogue>(
      BoardObjectTemplates::Build(*models, templates->GetTransform(), _options.IncludeObject));
  if (_catalogue->GetTotalObject3D() == 0)
    return engine::Status::Fail("Objects/catalogue.json: no board object could be made");
  _factory = std::make_unique<ObjectFactory>(*_catalogue, pool->GetTransform());
  _factory->SetupFactory();

  auto levels = AssetLevelList::LoadFolder(*root / "Levels");
  if (!levels) return engine::Status::Fail(levels.ErrorMessage());
  _levelList = std::make_unique<AssetLevelList>(std::move(levels).Value());
  _levelSource = std::make_unique<PrefsLevelSource>(*_levelList, *_prefs);
  _levelManager = std::make_unique<LevelManager>(*_levelSource, *_catalogue, *_prefs);
  // A table that cannot be read is logged; the hand-made levels still play.
  (void)_levelManager->LoadGeneration();

  engine::SceneObject* node = _world.CreateObject("GameplayController");
  auto* controller = node->AddComponent<GameplayController>();
  _controller = controller;
  GameplayServices services;
  services.Profile = _profile.get();
  services.Economy = _economy.get();
  services.Ads = _services.Ads;
  services.Events = _services.Events;
  services.BoosterOffer = _services.BoosterOffer;
  controller->Setup(_scene.GameplayCamera, _factory.get(), GameMode::SevenSlot, services);
  controller->OnHome = [this] { GoHome(); };
  controller->OnLevelCompleted = [this](const LevelData& level, int stars) {
    OnLevelCompleted(level, stars);
  };
  return {};
}

engine::Status LevelPlayFlow::Play(std::optional<int> number) {
  VELMOTH_ASSERT(_started && Controller(), "LevelPlayFlow::Play after a successful Start");
  int level = number ? *number : _profile->CurrentLevel();
  if (level < 1) {
    if (number)
      return engine::Status::Fail(fmt::format("level {} does not exist: levels start at 1", level));
    // A saved level number below 1 is damaged data: the player starts from the beginning.
    engine::Log::Warning("LevelPlayFlow: the saved current level {} is below 1; playing level 1",
                         level);
    level = 1;
  }
  _profile->SetCurrentLevel(level);
  return LoadLevel(level, "home");
}

engine::Status LevelPlayFlow::LoadLevel(int number, std::string_view source) {
  if (number >= _levelList->Count() && _levelManager->CurrentLevelGenerate().Index != number)
    _levelManager->GenerateNextLevel(number);
  auto level = _levelManager->GetLevel(number);
  if (!level) return engine::Status::Fail(level.ErrorMessage());
  if (level->Board.empty())
    return engine::Status::Fail(fmt::format("level {} has no objects to play", number));
  _playing = std::move(level).Value();
  Controller()->LoadLevel(_playing, std::string(source));
  engine::Log::Info("LevelPlayFlow: playing level {} ({} kinds of objects{})", _playing.Index,
                    _playing.Board.size(),
                    _playing.Duration > 0   ? fmt::format(", {} s", _playing.Duration)
                    : _playing.IsTutorial() ? std::string(", the tutorial")
                                            : std::string(", no countdown"));
  return {};
}

void LevelPlayFlow::OnLevelCompleted(const LevelData& level, int stars) {
  _profile->SetStar(_profile->Star() + stars);
  SoundHooks::LevelComplete()();
  _services.Events->TrackGameEnd("completed");
  _levelManager->NextLevel();
  const int next = _profile->CurrentLevel();
  if (auto status = LoadLevel(next, "next_level"); !status) {
    // The level won stays playable: better than a board left empty.
    engine::Log::Error("LevelPlayFlow: level {} cannot be played ({}); level {} again", next,
                       status.ErrorMessage(), level.Index);
    _playing = level;
    Controller()->LoadLevel(_playing, "next_level");
  }
}

void LevelPlayFlow::GoHome() {
  if (OnHome) {
    OnHome();
    return;
  }
  if (auto status = LoadLevel(_profile->CurrentLevel(), "home"); !status)
    engine::Log::Error("LevelPlayFlow: {}", status.ErrorMessage());
}

}  // namespace Game
