/*
 * Sets up play on an already loaded scene and then keeps one level running after another. Start
 * loads the data and builds the controller. Play, a win and a home press without an OnHome handler
 * all go through LoadLevel, which fetches the level, keeps it in _playing and hands it to the
 * controller. The profile's current level says which board comes next, so Play and a win settle
 * that number before loading. The controller works with pointers into the loaded data, so teardown
 * removes it before that data.
 */
#include "src/flow/LevelPlayFlow.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "src/audio/SoundHooks.h"
#include "src/audio/SoundManager.h"
#include "src/core/GameMode.h"
#include "src/flow/GameData.h"
#include "src/flow/ObjectFactory.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GameplayController.h"
#include "src/levels/LevelManager.h"
#include "src/ui/UIManager.h"

namespace Game {

LevelPlayFlow::LevelPlayFlow(engine::World& world, const FirstScene& scene,
                             const Services& services, Options options)
    : _world(world), _scene(scene), _services(services), _options(std::move(options)) {
  // Checked once here because later code, such as the win handler, uses the services without a
  // null test.
  VELMOTH_ASSERT(_services.Ads && _services.Events && _services.BoosterOffer,
                 "LevelPlayFlow needs every service");
  VELMOTH_ASSERT(_scene.Manager && _scene.Sound && _scene.GameplayCamera,
                 "LevelPlayFlow needs a loaded first scene");
}

LevelPlayFlow::LevelPlayFlow(engine::World& world, const FirstScene& scene,
                             const Services& services)
    : LevelPlayFlow(world, scene, services, Options{}) {}

LevelPlayFlow::~LevelPlayFlow() {
  // Null when Start never ran or failed while loading; there is then no play to end.
  if (GameplayController* controller = Controller()) {
    if (controller->Screen()) controller->Exit();
    // The controller's callbacks capture this and its services point into _data, so its object has
    // to go before either does.
    _world.DestroyImmediate(&controller->Object());
  }
  // Screens listen to the profile: they go while it is still there.
  if (auto* manager = Velmoth::Common::UI::UIManager::Instance()) manager->ReleaseAllUIInstances();
  _data.reset();
}

GameplayController* LevelPlayFlow::Controller() const {
  return _controller.Get();
}

// This and the three accessors below give null until Start has made _data.
engine::Preferences* LevelPlayFlow::Prefs() const {
  return _data ? _data->Prefs() : nullptr;
}
PlayerProfile* LevelPlayFlow::Profile() const {
  return _data ? _data->Profile() : nullptr;
}
LevelManager* LevelPlayFlow::Levels() const {
  return _data ? _data->Levels() : nullptr;
}
ObjectFactory* LevelPlayFlow::Factory() const {
  return _data ? _data->Factory() : nullptr;
}

engine::Status LevelPlayFlow::Start() {
  VELMOTH_ASSERT(!_started, "LevelPlayFlow::Start runs once");
  // Set before anything can fail, so a Start that returned an error cannot be tried again on the
  // same flow.
  _started = true;
  _data = std::make_unique<GameData>(_world);
  GameData::Options data;
  data.PrefsFile = _options.PrefsFile;
  data.Store = _options.Store;
  data.IncludeObject = _options.IncludeObject;
  // Leaving before the controller exists keeps Controller() null, which is what the assertion in
  // Play tests.
  if (auto loaded = _data->Load(data); !loaded) return loaded;
  _scene.Sound->LoadSoundSettings();
  // A table that cannot be read is logged; the hand-made levels still play.
  (void)_data->Levels()->LoadGeneration();

  engine::SceneObject* node = _world.CreateObject("GameplayController");
  auto* controller = node->AddComponent<GameplayController>();
  _controller = controller;
  GameplayServices services;
  services.Profile = _data->Profile();
  services.Economy = _data->Economy();
  services.Ads = _services.Ads;
  services.Events = _services.Events;
  services.BoosterOffer = _services.BoosterOffer;
  controller->Setup(_scene.GameplayCamera, _data->Factory(), GameMode::SevenSlot, services);
  controller->OnHome = [this] { GoHome(); };
  controller->OnLevelCompleted = [this](const LevelData& level, int stars) {
    OnLevelCompleted(level, stars);
  };
  return {};
}

engine::Status LevelPlayFlow::Play(std::optional<int> number) {
  VELMOTH_ASSERT(_started && Controller(), "LevelPlayFlow::Play after a successful Start");
  // Play(0) fails and leaves the profile alone, while Play() with a saved 0 warns and plays level
  // 1.
  int level = number ? *number : _data->Profile()->CurrentLevel();
  if (level < 1) {
    if (number)
      return engine::Status::Fail(fmt::format("level {} does not exist: levels start at 1", level));
    // A saved level number below 1 is damaged data: the player starts from the beginning.
    engine::Log::Warning("LevelPlayFlow: the saved current level {} is below 1; playing level 1",
                         level);
    level = 1;
  }
  _data->Profile()->SetCurrentLevel(level);
  return LoadLevel(level, "home");
}

engine::Status LevelPlayFlow::LoadLevel(int number, std::string_view source) {
  // _playing is replaced only once the new data is there, so a failure leaves the previous level
  // in place.
  auto level = _data->LevelFor(number);
  if (!level) return engine::Status::Fail(level.ErrorMessage());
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
  _data->Profile()->SetStar(_data->Profile()->Star() + stars);
  SoundHooks::LevelComplete()();
  // Reported before NextLevel, while the profile still names the level just won.
  _services.Events->TrackGameEnd("completed");
  _data->Levels()->NextLevel();
  // Read after NextLevel has moved the profile on, so this is the new level, not the one won.
  const int next = _data->Profile()->CurrentLevel();
  if (auto status = LoadLevel(next, "next_level"); !status) {
    // The level won stays playable: better than a board left empty.
    engine::Log::Error("LevelPlayFlow: level {} cannot be played ({}); level {} again", next,
                       status.ErrorMessage(), level.Index);
    // Only the board goes back; the profile keeps the number it was advanced to.
    _playing = level;
    Controller()->LoadLevel(_playing, "next_level");
  }
}

void LevelPlayFlow::GoHome() {
  if (OnHome) {
    OnHome();
    return;
  }
  // The controller's callback returns nothing, so a failure can only be logged here.
  if (auto status = LoadLevel(_data->Profile()->CurrentLevel(), "home"); !status)
    engine::Log::Error("LevelPlayFlow: {}", status.ErrorMessage());
}

}  // namespace Game
