#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/SceneRef.h"
#include "src/levels/LevelData.h"

namespace engine {
class Preferences;
class PreferencesLink;
class SceneObject;
class World;
}  // namespace engine

namespace Game {

class AssetLevelList;
class EconomyRules;
class LevelManager;
class ObjectCatalogue;
class ObjectFactory;
class PlayerProfile;
class PrefsLevelSource;
class ResourceConfigs;

// What the game plays on, loaded once at start-up: the preferences store (the player's data
// folder, a file given, or a store handed in), the resource records (Data/resource_configs),
// the player profile and economy rules over them, the board-object templates of the shipped
// catalogue with the pool node and the object factory, and the level catalogue (LevelManager
// over the hand-made texts of Levels/ and a level source on the store). The flows that play
// (GameFlow, LevelPlayFlow) own one each.
//
// Life cycle: Load once on the main thread after the first scene; the destructor takes the
// profile and records out of the ScreenContext (the screens must be gone by then) and saves
// the store.
class GameData {
 public:
  struct Options {
    // The preferences file; empty: engine::Preferences::DefaultPath() (the data folder).
    std::filesystem::path PrefsFile;
    // A store the caller opened and keeps (it must outlive this); PrefsFile is then not read.
    engine::Preferences* Store = nullptr;
    // The board-object templates made: those this accepts; empty: every catalogue model.
    std::function<bool(std::string_view id)> IncludeObject;
  };

  explicit GameData(engine::World& world);
  ~GameData();
  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

  // Opens the store (and makes it Preferences::Instance()), installs the screens' pictures
  // (ScreenSprites::Install), reads the resource records, fills the ScreenContext (profile,
  // records), builds the board-object templates and the factory (set up), and loads the level
  // list. The generation table is not read here (LoadGeneration is the caller's step). Data
  // the game cannot play without (records, catalogue, levels) is an error naming the file.
  engine::Status Load(const Options& options);

  // Level `number` as the catalogue plays it: past the hand-made list the level is generated
  // for that number first, unless the saved generated level already is it. A level without
  // objects is an error.
  engine::Result<LevelData> LevelFor(int number);
  // Number of hand-made levels.
  int HandMadeCount() const;

  engine::Preferences* Prefs() const { return _prefs; }
  ResourceConfigs* Configs() const { return _configs.get(); }
  PlayerProfile* Profile() const { return _profile.get(); }
  EconomyRules* Economy() const { return _economy.get(); }
  ObjectFactory* Factory() const { return _factory.get(); }
  LevelManager* Levels() const { return _levelManager.get(); }

 private:
  engine::World& _world;
  std::unique_ptr<engine::Preferences> _ownedPrefs;
  engine::Preferences* _prefs = nullptr;
  std::unique_ptr<engine::PreferencesLink> _prefsLink;
  std::unique_ptr<ResourceConfigs> _configs;
  std::unique_ptr<PlayerProfile> _profile;
  std::unique_ptr<EconomyRules> _economy;
  std::unique_ptr<ObjectCatalogue> _catalogue;
  std::unique_ptr<ObjectFactory> _factory;
  std::unique_ptr<AssetLevelList> _levelList;
  std::unique_ptr<PrefsLevelSource> _levelSource;
  std::unique_ptr<LevelManager> _levelManager;
  engine::SceneRef<engine::SceneObject> _templatesRoot;
  engine::SceneRef<engine::SceneObject> _poolNode;
  bool _loaded = false;
};

}  // namespace Game
