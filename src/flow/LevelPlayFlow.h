#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/SceneRef.h"
#include "src/flow/FirstScene.h"
#include "src/levels/LevelData.h"

namespace engine {
class Preferences;
class PreferencesLink;
class SceneObject;
class World;
}  // namespace engine

namespace Game {

class GameData;
class GameplayController;
class IAdPlacements;
class IBoosterOffer;
class IGameplayEvents;
class LevelManager;
class ObjectFactory;
class PlayerProfile;

// Plays levels one after the other on the first scene (FirstScene), without the game's
// home screen, rewards and boot (GameFlow has those): the level asked for (or the profile's
// current level), then on every win the next one. Tests of play and tools drive play
// through it. It owns what play needs (GameData: the store, the records, the profile and
// economy rules, the board-object templates with the factory, the level catalogue with the
// generation table) and the play controller on its own scene object "GameplayController".
// The ads, the gameplay events and the booster offer are handed in and must outlive it.
//
// The level played is always the profile's current level, as in the game: Play(n) makes n
// the current level first (booster unlocks and ad conditions read it), a win advances it
// (LevelManager::NextLevel) and plays the new current level. Levels past the hand-made
// list are generated as the game generates them, one at a time.
//
// Life cycle: made after the first scene, on the main thread; Start once, then Play. The
// destructor ends play (the controller's Exit, its object destroyed, every screen
// released while the profile still lives) and saves the store.
class LevelPlayFlow {
 public:
  struct Services {
    IAdPlacements* Ads = nullptr;
    IGameplayEvents* Events = nullptr;
    IBoosterOffer* BoosterOffer = nullptr;
  };
  struct Options {
    // The preferences file; empty: engine::Preferences::DefaultPath() (the data folder).
    std::filesystem::path PrefsFile;
    // A store the caller opened and keeps (the app services read it before play starts);
    // it must outlive the flow, and PrefsFile is then not read. None: the flow opens its own.
    engine::Preferences* Store = nullptr;
    // The board-object templates made: those this accepts; empty: every catalogue model.
    std::function<bool(std::string_view id)> IncludeObject;
  };

  LevelPlayFlow(engine::World& world, const FirstScene& scene, const Services& services,
                Options options);
  LevelPlayFlow(engine::World& world, const FirstScene& scene, const Services& services);
  ~LevelPlayFlow();
  LevelPlayFlow(const LevelPlayFlow&) = delete;
  LevelPlayFlow& operator=(const LevelPlayFlow&) = delete;

  // Start-up: opens the store (and makes it Preferences::Instance()), installs the screens'
  // pictures (ScreenSprites::Install), reads the resource records, fills the ScreenContext
  // (profile, records), loads the sound switches (SoundManager::LoadSoundSettings), builds
  // the board-object templates and the factory, loads the level list and the generation
  // table, and sets up the play controller. Data the game cannot play without (records,
  // catalogue, levels) is an error naming the file; the flow then plays nothing.
  engine::Status Start();

  // Makes `number` the current level and starts it ("home"). A number below 1 is an error;
  // past the hand-made list the level is generated for that number unless the saved
  // generated level already is it. Without a number: the profile's current level.
  engine::Status Play(std::optional<int> number = std::nullopt);

  // The pause menu's home button. Without a home screen the program decides what it means
  // (the game quits); when empty, the current level starts again.
  std::function<void()> OnHome;

  GameplayController* Controller() const;
  PlayerProfile* Profile() const;
  LevelManager* Levels() const;
  ObjectFactory* Factory() const;
  engine::Preferences* Prefs() const;
  // The level of the attempt now being played, as loaded.
  const LevelData& CurrentLevelData() const { return _playing; }

 private:
  engine::Status LoadLevel(int number, std::string_view source);
  void OnLevelCompleted(const LevelData& level, int stars);
  void GoHome();

  engine::World& _world;
  FirstScene _scene;
  Services _services;
  Options _options;
  std::unique_ptr<GameData> _data;
  engine::SceneRef<GameplayController> _controller;
  LevelData _playing;
  bool _started = false;
};

}  // namespace Game
