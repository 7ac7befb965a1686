/*
 * Opens the player's store and builds what play needs on top of it, each part from the ones made
 * before: records, profile, economy, templates, factory, then levels. Load returns at the first
 * failure and leaves the later parts null, so LevelFor may be called only after it succeeded. The
 * screens reach the profile and records through raw pointers in the ScreenContext, which the
 * destructor takes back.
 */
#include "src/flow/GameData.h"

#include <fmt/format.h>

#include <utility>

#include "engine/core/Assert.h"
#include "engine/host/PreferencesLink.h"
#include "engine/models/ModelCatalogue.h"
#include "engine/prefs/Preferences.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/flow/ObjectFactory.h"
#include "src/flow/rules/EconomyRules.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/flow/rules/ResourceConfigs.h"
#include "src/gameplay/BoardObjectTemplates.h"
#include "src/levels/AssetLevelList.h"
#include "src/levels/LevelManager.h"
#include "src/levels/PrefsLevelSource.h"
#include "src/objects/ObjectCatalogue.h"
#include "src/screens/ScreenContext.h"
#include "src/screens/ScreenSprites.h"

namespace Game {

GameData::GameData(engine::World& world) : _world(world) {}

GameData::~GameData() {
  auto& context = _world.System<ScreenContext>();
  // Cleared only if they still point at this object's parts, so pointers another owner has put
  // there since are left alone.
  if (context.Profile == _profile.get()) context.Profile = nullptr;
  if (context.Configs == _configs.get()) context.Configs = nullptr;
  // The level manager was built on the source, catalogue and store, so it goes while they still
  // exist.
  _levelManager.reset();
  if (_prefs) _prefs->SaveOrKeepPending();
}

engine::Status GameData::Load(const Options& options) {
  VELMOTH_ASSERT(!_loaded, "GameData::Load runs once");
  // Set before the work starts, so a failed Load counts as the one run too; trying again takes a
  // new GameData.
  _loaded = true;
  if (options.Store) {
    _prefs = options.Store;
  } else {
    _ownedPrefs = options.PrefsFile.empty()
                      ? std::make_unique<engine::Preferences>()
                      : std::make_unique<engine::Preferences>(options.PrefsFile);
    _prefs = _ownedPrefs.get();
  }
  // Made the shared instance before the records, profile and levels are built, so code that asks
  // for it meanwhile gets this store.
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

  auto root = engine::Resources::Root();
  if (!root) return engine::Status::Fail(root.ErrorMessage());
  auto models = engine::ModelCatalogue::Load((*root / "Objects" / "catalogue.json").string());
  if (!models) return engine::Status::Fail(models.ErrorMessage());
  // The templates and the pool outlive scene loads, as the flows do.
  engine::SceneObject* templates = _world.CreateObject("Object3DTemplates");
  templates->SetPersistent(true);
  _templatesRoot = templates;
  engine::SceneObject* pool = _world.CreateObject("Object3DPool");
  pool->SetPersistent(true);
  _poolNode = pool;
  _catalogue = std::make_unique<ObjectCatalogue>(
      BoardObjectTemplates::Build(*models, templates->GetTransform(), options.IncludeObject));
  // An IncludeObject filter that accepts no model ends here as well, because a level could not be
  // filled without objects.
  if (_catalogue->GetTotalObject3D() == 0)
    return engine::Status::Fail("Objects/catalogue.json: no board object could be made");
  _factory = std::make_unique<ObjectFactory>(*_catalogue, pool->GetTransform());
  _factory->SetupFactory();

  auto levels = AssetLevelList::LoadFolder(*root / "Levels");
  if (!levels) return engine::Status::Fail(levels.ErrorMessage());
  _levelList = std::make_unique<AssetLevelList>(std::move(levels).Value());
  _levelSource = std::make_unique<PrefsLevelSource>(*_levelList, *_prefs);
  _levelManager = std::make_unique<LevelManager>(*_levelSource, *_catalogue, *_prefs);
  return {};
}

int GameData::HandMadeCount() const {
  return _levelList ? _levelList->Count() : 0;
}

engine::Result<LevelData> GameData::LevelFor(int number) {
  VELMOTH_ASSERT(_levelManager, "GameData::LevelFor after a successful Load");
  // A saved generated level with the same Index is reused: when 42 is saved, asking for 42 again
  // does not generate, while asking for 43 does.
  if (number >= _levelList->Count() && _levelManager->CurrentLevelGenerate().Index != number)
    _levelManager->GenerateNextLevel(number);
  auto level = _levelManager->GetLevel(number);
  if (!level) return engine::Error{level.ErrorMessage()};
  if (level->Board.empty())
    return engine::Error{fmt::format("level {} has no objects to play", number)};
  return level;
}

}  // namespace Game
