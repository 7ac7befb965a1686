/*
 * Runs the game from start-up to shutdown as a state machine: boot, then home and gameplay in
 * turn, with each swap made behind a fade. Create builds the single flow and loads its data; Start
 * waits for the app services, and after that Update steps the machine. Between levels a chain of
 * callbacks leads from the won level through the pay screen and the level-complete screen to the
 * next LoadLevel, with _currentLevelData carrying the level across. Ads go through an optional
 * policy, and without one play goes on with no ads.
 */
#include "src/flow/GameFlow.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "src/analytics/AnalyticsManager.h"
#include "src/audio/SoundHooks.h"
#include "src/audio/SoundManager.h"
#include "src/core/C.h"
#include "src/core/GameMode.h"
#include "src/flow/GameData.h"
#include "src/flow/ObjectFactory.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/gameplay/GameplayController.h"
#include "src/levels/LevelManager.h"
#include "src/screens/ScreenContext.h"
#include "src/services/IAdManager.h"
#include "src/services/NativeHelper.h"
#include "src/shop/IAPManager.h"
#include "src/ui/SceneDirector.h"
#include "src/ui/UIManager.h"
#include "src/ui/transitions/TransitionFade.h"
#include "src/util/DebugView.h"

namespace Game {
namespace {

using Velmoth::Common::StateEvent;
using Velmoth::Common::UI::UIManager;

// The one flow: Load sets it, the destructor clears it, and Create refuses while it is set.
GameFlow* gInstance = nullptr;

// Runs `f` on its first call only; later calls (a second tap, a repeated callback) do nothing.
std::function<void()> Once(std::function<void()> f) {
  // The pending function is shared by all copies of the returned callback, so one handed to a
  // screen and one kept for the failure path still run `f` once between them. An empty `f` gives a
  // callback that does nothing.
  auto pending = std::make_shared<std::function<void()>>(std::move(f));
  return [pending] {
    if (!*pending) return;
    // Taken out and cleared before it runs, so a call made from inside `f` finds nothing left; the
    // explicit null is needed because a moved-from std::function has no specified content.
    auto run = std::move(*pending);
    *pending = nullptr;
    run();
  };
}

// The keys of the debug category, in the order the debug view lists them.
const std::vector<std::string>& DebugKeys() {
  static const std::vector<std::string> keys = {
      "VERSION",        "FIRST_OPEN_DATE", "MATCH_COUNT",   "SESSION_COUNT", "TIME_CHALLENGE",
      "INTERS_PLAYING", "INTERS_LOADED",   "INTERS_FAILED", "INTERS_CLOSED"};
  return keys;
}

std::string BoolText(bool value) {
  return value ? "True" : "False";
}

}  // namespace

engine::Result<GameFlow*> GameFlow::Create(engine::World& world, Setup setup) {
  if (gInstance) return engine::Error{"the game flow was created twice"};
  VELMOTH_ASSERT(setup.Screens && setup.Events, "GameFlow needs its screens and events");
  VELMOTH_ASSERT(setup.Scene.Manager && setup.Scene.Sound && setup.Scene.GameplayCamera,
                 "GameFlow needs a loaded first scene");
  if (setup.StartLevel && *setup.StartLevel < 1)
    return engine::Error{
        fmt::format("level {} does not exist: levels start at 1", *setup.StartLevel)};
  engine::SceneObject* object = world.CreateObject(std::string(ObjectName));
  object->SetPersistent(true);
  auto* flow = object->AddComponent<GameFlow>();
  // When the load fails the object is destroyed, and the destructor clears gInstance, so a later
  // Create is not refused as a second one.
  if (auto loaded = flow->Load(std::move(setup)); !loaded) {
    world.DestroyImmediate(object);
    return engine::Error{loaded.ErrorMessage()};
  }
  return flow;
}

GameFlow* GameFlow::Instance() {
  return gInstance;
}

GameFlow::~GameFlow() {
  if (gInstance == this) gInstance = nullptr;
}

engine::Status GameFlow::Load(Setup setup) {
  _setup = std::move(setup);
  gInstance = this;
  // The game's own switches: a silent log, one finger at a time, 60 frames a second.
  engine::Log::SetEnabled(false);
  GetWorld().System<engine::Input>().SetMultiTouchEnabled(false);
  engine::Time::SetTargetFrameRate(TargetFrameRate);
  DebugView::RegisterDebugCategory(std::string(DebugCategoryName), this, DebugKeys());

  _data = std::make_unique<GameData>(GetWorld());
  GameData::Options options;
  options.Store = _setup.Store;
  options.PrefsFile = _setup.PrefsFile;
  options.IncludeObject = _setup.IncludeObject;
  if (auto loaded = _data->Load(options); !loaded) return loaded;
  if (_setup.Ads)
    _policy = std::make_unique<AdPlacementPolicy>(*_setup.Ads, *_data->Prefs(), *_data->Profile(),
                                                  GetWorld().Routines(), _setup.Now);
  auto& context = GetWorld().System<ScreenContext>();
  context.WebTimeOffsetSeconds = _setup.WebTimeOffsetSeconds;
  if (_setup.ShopStore && _setup.ShopScreens) {
    // The shop always gets a callable offset, 0 seconds when none was given; the context above
    // keeps the possibly empty one.
    auto offset = _setup.WebTimeOffsetSeconds;
    if (!offset) offset = [] { return 0.0; };
    // The shop's rewarded ads go through this flow's placements, like every other ad.
    _shop = std::make_unique<IAPManager>(*_data->Profile(), *_setup.Events, *this,
                                         *_setup.ShopStore, *_setup.ShopScreens, std::move(offset));
    // Back from the store's own dialog (or anywhere): no purchase keeps the screen loading.
    _shopPauseListener = SubscribeAppPause([this, alive = std::weak_ptr<bool>(_alive)](bool p) {
      if (!alive.expired() && _shop) _shop->OnApplicationPause(p);
    });
  }
  return {};
}

// Takes things down against the order of dependency: routines first so that no boot step resumes
// halfway, then the board, the state machine and the listeners, and last the screens, shop, policy
// and data. Whatever uses the profile has to go before _data is reset.
void GameFlow::OnDestroy() {
  StopAllRoutines();
  if (_gameController) {
    if (_gameController->Screen()) _gameController->Exit();
    GetWorld().DestroyImmediate(&_gameController->Object());
  }
  // Ids return to 0 as they are released, so the Exit branch of HomeState finds nothing to
  // unsubscribe a second time.
  if (_setup.Ads && _homeBorderListener)
    _setup.Ads->UnsubscribeBannerDidUpdateConfigs(_homeBorderListener);
  _homeBorderListener = 0;
  if (_musicListener && _setup.Scene.Sound)
    _setup.Scene.Sound->OnEnableMusic.Unsubscribe(_musicListener);
  _musicListener = 0;
  _gsMachine.Shutdown();
  if (_shopPauseListener) UnSubscribeAppPause(_shopPauseListener);
  _shopPauseListener = 0;
  DebugView::RemoveDebugCategory(std::string(DebugCategoryName));
  // Screens listen to the profile: they go while it is still there.
  if (auto* manager = UIManager::Instance()) manager->ReleaseAllUIInstances();
  // The shop goes before the profile it grants to; the store hears from it no more.
  _shop.reset();
  if (auto* context = GetWorld().FindSystem<ScreenContext>()) context->WebTimeOffsetSeconds = {};
  _policy.reset();
  _data.reset();
  *_alive = false;
}

GameplayController* GameFlow::Controller() const {
  return _gameController.Get();
}
// Null before Load has created the data and after OnDestroy has dropped it; the three getters
// below follow the same rule.
PlayerProfile* GameFlow::Profile() const {
  return _data ? _data->Profile() : nullptr;
}
LevelManager* GameFlow::Levels() const {
  return _data ? _data->Levels() : nullptr;
}
ObjectFactory* GameFlow::Factory() const {
  return _data ? _data->Factory() : nullptr;
}
engine::Preferences* GameFlow::Prefs() const {
  return _data ? _data->Prefs() : nullptr;
}

// Start-up and boot.

void GameFlow::Start() {
  StartRoutine(StartUp());
}

// The machine is stepped only once StartUp has initialised it. The shop is updated as soon as it
// exists, on unscaled time so that a changed time scale does not affect it.
void GameFlow::Update() {
  if (_machineRunning) _gsMachine.StateUpdate();
  if (_shop) _shop->Update(engine::Time::UnscaledDeltaTime());
}

bool GameFlow::ServicesReady() const {
  return !_setup.App || _setup.App->IsFirebaseReady();
}

engine::Routine GameFlow::StartUp() {
  if (!ServicesReady()) {
    ShowLoading();
    // A fixed deadline on unscaled time, compared once a frame, so a long frame is counted in
    // full.
    const double giveUp = engine::Time::UnscaledTimeSinceStart() + ServicesReadyTimeout;
    while (!ServicesReady()) {
      if (engine::Time::UnscaledTimeSinceStart() >= giveUp) {
        // Without the services the game still plays: offline, with the defaults.
        engine::Log::Warning(
            "GameFlow: the app services were not ready after {} s; booting without them",
            ServicesReadyTimeout);
        break;
      }
      co_await engine::NextFrame{};
    }
  }
  HideLoading();
  _setup.Scene.Sound->LoadSoundSettings();
  _gsMachine.Init([this](GameState state) { return OnStateChanged(state); }, GameState::Init);
  // Subscribed after LoadSoundSettings, so switching done by that load does not reach
  // OnMusicSwitched.
  _musicListener =
      _setup.Scene.Sound->OnEnableMusic.Subscribe([this](bool on) { OnMusicSwitched(on); });
  _booted = true;
  _machineRunning = true;
  _gsMachine.StateUpdate();
}

GameFlow::StateMachine::UpdateStateDelegate GameFlow::OnStateChanged(GameState state) {
  switch (state) {
    case GameState::Init:
      return [this](StateEvent e) { InitState(e); };
    case GameState::Home:
      return [this](StateEvent e) { HomeState(e); };
    case GameState::Gameplay:
      return [this](StateEvent e) { GameplayState(e); };
    case GameState::Tutorial:
      break;
  }
  return nullptr;
}

void GameFlow::InitState(StateEvent e) {
  if (e != StateEvent::Enter) return;
  // The tables and the store first: prices may arrive while the boot waits.
  if (_shop) _shop->LoadIAPs();
  // A table that cannot be read is logged; the hand-made levels still play.
  (void)_data->Levels()->LoadGeneration();
  if (_setup.RequestWebDate) _setup.RequestWebDate();
  StartRoutine(Boot());
}

engine::Routine GameFlow::Boot() {
  if (_setup.AppOpenAd) co_await engine::Seconds{BootDelay};
  if (_policy && _setup.AppOpenAd) {
    const std::string& unit = _setup.AppOpenAdUnitId;
    _policy->RequestIntersitial(unit);
    float budget = AppOpenAdBudget;
    // Each pass takes the last frame's time off the budget, about 0.017 at 60 frames a second, so
    // the wait ends on a loaded ad or when the budget is used up.
    while (budget > 0 && !_policy->IsLoadInterstitialAd(unit)) {
      budget -= engine::Time::DeltaTime();
      co_await engine::NextFrame{};
    }
    if (_policy->IsLoadInterstitialAd(unit)) {
      // Only a flag: the ad's close may come at any moment, the boot looks once a frame.
      auto closed = std::make_shared<bool>(false);
      _policy->ShowInterstitial(unit, C::AdsConfig::PLACEMENT_INTERSTITIAL_OPEN_GAME,
                                [closed](bool) { *closed = true; });
      while (!*closed) co_await engine::NextFrame{};
    } else {
      engine::Log::Info("GameFlow: no app-open ad within {} s; booting on", AppOpenAdBudget);
    }
  }
  if (_policy) _policy->InitializeGameAd();
  co_await engine::NextFrame{};
  GameState next = GameState::Home;
  if (_setup.StartLevel) {
    // The profile is moved to the start level first, so later reads of CurrentLevel agree with the
    // level being played.
    _data->Profile()->SetCurrentLevel(*_setup.StartLevel);
    auto level = _data->LevelFor(*_setup.StartLevel);
    if (level) {
      _currentLevelData = std::move(level).Value();
      next = GameState::Gameplay;
    } else {
      engine::Log::Error("GameFlow: {}; going home", level.ErrorMessage());
    }
  }
  // The state changes in the middle of the fade, when the old picture has gone out.
  SceneTransition([this, next] { _gsMachine.ChangeState(next); });
}

// Fades out, runs the callback, fades in. Screen input is off for the whole time and comes back in
// the step-in callback, so both callbacks have to run or the interface stays locked.
void GameFlow::SceneTransition(std::function<void()> onSceneOutFinished) {
  auto* manager = UIManager::Instance();
  if (manager) manager->SetUIInteractable(false);
  auto fade = std::make_shared<Velmoth::Common::TransitionFade>();
  fade->duration = TransitionDuration;
  fade->tweenOut = Velmoth::Common::Utils::TweenFunc::TweenType::Sine_EaseOut;
  fade->tweenIn = Velmoth::Common::Utils::TweenFunc::TweenType::Sine_EaseInOut;
  fade->onStepOutDidFinish = std::move(onSceneOutFinished);
  fade->onStepInDidFinish = [] {
    if (auto* m = UIManager::Instance()) m->SetUIInteractable(true);
  };
  if (auto* director = _setup.Scene.Director) {
    director->Transition(std::move(fade));
    return;
  }
  // No director to fade with: the swap happens at once.
  if (fade->onStepOutDidFinish) fade->onStepOutDidFinish();
  fade->onStepInDidFinish();
}

// False without a director, where a swap is finished by the time SceneTransition returns.
bool GameFlow::Transitioning() const {
  return _setup.Scene.Director && _setup.Scene.Director->IsRunningTransition();
}

void GameFlow::ShowLoading() {
  _setup.Screens->ShowLoading();
}

void GameFlow::HideLoading() {
  _setup.Screens->HideLoading();
}

engine::ListenerId GameFlow::SubscribeAppPause(Velmoth::GameOps::AppPaused listener) {
  return _setup.App ? _setup.App->SubscribeAppPause(std::move(listener)) : 0;
}

void GameFlow::UnSubscribeAppPause(engine::ListenerId id) {
  if (_setup.App) _setup.App->UnSubscribeAppPause(id);
}

void GameFlow::ShowCheat() {
  (void)_setup.Screens->ShowCheat();
}

void GameFlow::OnMusicSwitched(bool on) {
  if (!on) return;
  SoundManager* sound = _setup.Scene.Sound;
  const auto state = _gsMachine.CurrentState();
  if (state == GameState::Home) sound->PlayBgmHome();
  if (state == GameState::Gameplay) sound->PlayBgmGameplay();
}

// Home.

void GameFlow::HomeState(StateEvent e) {
  // The numbers are read once on entry and handed to the screen as a snapshot. The banner listener
  // is added here and removed on Exit, or in OnDestroy if the game ends on this screen.
  if (e == StateEvent::Enter) {
    if (_setup.Ads)
      _homeBorderListener =
          _setup.Ads->SubscribeBannerDidUpdateConfigs([this] { RefreshHomeAdBorder(); });
    _setup.Scene.Sound->PlayBgmHome();
    PlayerProfile& profile = *_data->Profile();
    IFlowScreens::HomeSetup home;
    home.TotalCoin = profile.Coin();
    home.TotalStar = profile.Star();
    home.CurrentLevel = profile.CurrentLevel();
    home.OnPlay = [this] { PlayFromHome(); };
    home.OnShop = [this] { onShop(); };
    home.OnPiggyBank = [this] { onPiggyBank(); };
    home.OnSetting = [this] { OpenSetting(); };
    (void)_setup.Screens->ShowHome(home);
    // A banner update that came before the screen was up was dropped by the IsShown test, so the
    // border is fetched once more here.
    RefreshHomeAdBorder();
    // Interstitials and banners start at level LevelShowAd, while a rewarded ad is requested at
    // every level.
    if (profile.CurrentLevel() >= C::AdsConfig::LevelShowAd) {
      RequestInterstitial();
      StartRequestBanner(3.0f);
    }
    RequestRewardedAd();
  } else if (e == StateEvent::Exit) {
    if (_setup.Ads && _homeBorderListener)
      _setup.Ads->UnsubscribeBannerDidUpdateConfigs(_homeBorderListener);
    _homeBorderListener = 0;
    _setup.Screens->CloseHome();
  }
}

void GameFlow::RefreshHomeAdBorder() {
  if (!_policy || !_setup.Screens->IsShown(IFlowScreens::Screen::Home)) return;
  if (auto offset = _policy->BannerBorderOffset()) _setup.Screens->SetHomeAdBorder(*offset);
}

void GameFlow::PlayFromHome() {
  // One play per home screen: a transition already on its way is the answer to the first.
  if (_gsMachine.CurrentState() != GameState::Home || Transitioning()) return;
  // The level is fetched before the fade starts, so a failure leaves the player on home with
  // nothing to undo. GameplayState reads it from _currentLevelData.
  auto level = _data->LevelFor(_data->Profile()->CurrentLevel());
  if (!level) {
    engine::Log::Error("GameFlow: {}; staying home", level.ErrorMessage());
    return;
  }
  _currentLevelData = std::move(level).Value();
  SceneTransition([this] { _gsMachine.ChangeState(GameState::Gameplay); });
}

void GameFlow::OpenSetting() {
  // A second tap before the first screen is gone opens nothing more.
  if (_setup.Screens->IsShown(IFlowScreens::Screen::Setting)) return;
  std::function<void()> cheat;
  if (_setup.EnableCheat) cheat = [this] { ShowCheat(); };
  (void)_setup.Screens->ShowSetting([this] { (void)_setup.Screens->ShowTutorial(); },
                                    std::move(cheat));
}

void GameFlow::onPiggyBank() {
  if (_setup.Screens->IsShown(IFlowScreens::Screen::PiggyBank)) return;
  if (_shop) {
    _shop->onPiggyBank();
    return;
  }
  // The tiers and their purchase belong to the store; without it the bank is only shown.
  (void)_setup.Screens->ShowPiggyBank(_data->Profile()->CoinInBank(), [] {});
}

void GameFlow::onShop() {
  if (!_shop) {
    engine::Log::Info("GameFlow: no store in this run; the shop does not open");
    return;
  }
  if (_setup.Screens->IsShown(IFlowScreens::Screen::Shop)) return;
  _shop->onShop();
}

// Gameplay.

void GameFlow::GameplayState(StateEvent e) {
  if (e == StateEvent::Enter) {
    _data->Factory()->SetupFactory();
    engine::SceneObject* node = GetWorld().CreateObject("GameplayController");
    auto* controller = node->AddComponent<GameplayController>();
    _gameController = controller;
    GameplayServices services;
    services.Profile = _data->Profile();
    services.Economy = _data->Economy();
    // The flow itself is the ad and booster-offer service, so the controller needs no knowledge of
    // whether a policy exists.
    services.Ads = this;
    services.Events = _setup.Events;
    services.BoosterOffer = this;
    controller->Setup(_setup.Scene.GameplayCamera, _data->Factory(), GameMode::SevenSlot, services);
    controller->OnHome = [this] { GoHome(); };
    controller->OnLevelCompleted = [this](const LevelData& level, int stars) {
      OnLevelCompleted(level, stars);
    };
    controller->LoadLevel(_currentLevelData, "home");
    if (_policy) _policy->EnterGameplayAdBorder(*controller);
  } else if (e == StateEvent::Exit) {
    // The border goes first because EnterGameplayAdBorder was given this controller, which is
    // destroyed below.
    if (_policy) _policy->ExitGameplayAdBorder();
    // Null when the controller was already destroyed, as OnDestroy does before it shuts the
    // machine down.
    if (GameplayController* controller = _gameController.Get()) {
      controller->Exit();
      GetWorld().DestroyImmediate(&controller->Object());
    }
    _gameController = nullptr;
  }
}

void GameFlow::GoHome() {
  // One way home: a second call while the fade runs is the same request.
  if (_gsMachine.CurrentState() != GameState::Gameplay || Transitioning()) return;
  SceneTransition([this] { _gsMachine.ChangeState(GameState::Home); });
}

// The level-complete flow.

void GameFlow::OnLevelCompleted(const LevelData& level, int stars) {
  // The pay (coins, or the piggy bank's share) and the level's advance reach the file in one
  // transaction, before any screen: the advance saves everything pending, the pay included. A
  // run killed on the way (the reward screen takes frames to load) starts on the next level
  // paid once, or plays the level again with nothing paid; never the one without the other.
  PlayerProfile& profile = *_data->Profile();
  // A reward of 0 sends the win to the piggy bank instead, so each win pays into exactly one of
  // the two.
  const int reward = GetRewardCompleteLevel(level.Index);
  // Kept from before the deposit, because the collect screen is given the old amount and the share
  // separately: with 40 in the bank it is told 40 while the profile already holds 40 plus
  // PiggyCoinPerMatch.
  const int bank = profile.CoinInBank();
  profile.BeginSaveBatch();
  if (reward >= 1)
    profile.SetCoin(profile.Coin() + reward);
  else
    profile.SetCoinInBank(bank + C::RewardConfigs::PiggyCoinPerMatch);
  // The advance happens here, so ContinueAfterLevelComplete later finds the next level in
  // CurrentLevel.
  _data->Levels()->NextLevel();
  profile.EndSaveBatch();
  auto then = [this, stars, alive = std::weak_ptr<bool>(_alive)] {
    if (alive.expired()) return;
    ShowLevelComplete(stars);
  };
  if (reward >= 1)
    ShowRewardScreen(reward, then);
  else
    ShowPiggyCollectScreen(bank, then);
}

// Level 1 pays the tutorial amount and each fifth level the profile's reward; the rest give 0.
// Level 10 pays since 10 % 5 is 0, while level 7 leaves 2 and gets 0.
int GameFlow::GetRewardCompleteLevel(int level) const {
  if (level == 1) return C::RewardConfigs::CoinCompleteTutorial;
  if (level % 5 == 0) return _data->Profile()->GetRewardLevelComplete();
  return 0;
}

void GameFlow::showBonusCoin(int reward, std::function<void()> cb) {
  PlayerProfile& profile = *_data->Profile();
  profile.SetCoin(profile.Coin() + reward);
  ShowRewardScreen(reward, std::move(cb));
}

void GameFlow::ShowRewardScreen(int reward, std::function<void()> cb) {
  PlayerProfile& profile = *_data->Profile();
  // The coins are already in the profile; claiming only continues with `cb` and then announces the
  // coin change. Once keeps a double tap from continuing twice.
  auto claim = Once([cb = std::move(cb), profile = &profile, alive = std::weak_ptr<bool>(_alive)] {
    if (alive.expired()) return;
    if (cb) cb();
    profile->BoardcastCoinChanged();
  });
  // Without its screen the reward counts as claimed: play goes on.
  if (!_setup.Screens->ShowReward({{ResourceID::Coin, reward}}, claim)) claim();
}

void GameFlow::showPiggyBank(std::function<void()> cb) {
  PlayerProfile& profile = *_data->Profile();
  const int bank = profile.CoinInBank();
  profile.SetCoinInBank(bank + C::RewardConfigs::PiggyCoinPerMatch);
  ShowPiggyCollectScreen(bank, std::move(cb));
}

// Shows a deposit that has already been made and changes nothing in the profile. If the screen
// does not open, `done` runs at once so play goes on.
void GameFlow::ShowPiggyCollectScreen(int bankBefore, std::function<void()> cb) {
  auto done = Once([cb = std::move(cb), alive = std::weak_ptr<bool>(_alive)] {
    if (!alive.expired() && cb) cb();
  });
  if (!_setup.Screens->ShowPiggyCollect(bankBefore, C::RewardConfigs::PiggyCoinPerMatch, done))
    done();
}

void GameFlow::ShowLevelComplete(int stars) {
  PlayerProfile& profile = *_data->Profile();
  // The base stars are paid before the screen opens, so WatchLevelCompleteAd has to add only the
  // surplus.
  profile.SetStar(profile.Star() + stars);
  SoundHooks::LevelComplete()();
  // Reset for each won level: the flag tells the next ad point whether a rewarded ad was watched
  // on this screen.
  _rewardWatched = false;
  auto next = Once([this] { ContinueAfterLevelComplete(); });
  const bool shown = _setup.Screens->ShowLevelComplete(
      stars, next, Once([this] {
        AdPoint([](AdPlacementPolicy& p,
                   std::function<void()> then) { p.LevelCompleteHome(std::move(then)); },
                [this] { GoHome(); });
      }),
      [this, stars](int multiplier) { WatchLevelCompleteAd(stars, multiplier); });
  if (!shown) next();
}

// Runs after the level was already advanced and saved, so CurrentLevel is the level to play next.
// The level is prepared before the ad point and loaded after it.
void GameFlow::ContinueAfterLevelComplete() {
  _setup.Events->TrackGameEnd("completed");
  auto level = _data->LevelFor(_data->Profile()->CurrentLevel());
  if (level) {
    _currentLevelData = std::move(level).Value();
  } else {
    // The level won stays playable: better than a board left empty.
    engine::Log::Error("GameFlow: {}; level {} again", level.ErrorMessage(),
                       _currentLevelData.Index);
  }
  // The flow or its controller may be gone by the time an ad closes, so both are checked before
  // loading.
  auto load = [this, alive = std::weak_ptr<bool>(_alive)] {
    if (alive.expired() || !_gameController) return;
    _gameController->LoadLevel(_currentLevelData, "next_level");
  };
  const bool watched = _rewardWatched;
  AdPoint(
      [watched](AdPlacementPolicy& p, std::function<void()> then) {
        p.LevelCompleteContinue(watched, std::move(then));
      },
      load);
}

// Does nothing without a loaded ad, so the button has no effect until one arrives.
void GameFlow::WatchLevelCompleteAd(int stars, int multiplier) {
  if (!IsRewardedAdLoaded()) return;
  ShowRewardedAd(C::AdsConfig::PLACEMENT_REWARDED_LEVEL_COMPLETE,
                 [this, stars, multiplier, alive = std::weak_ptr<bool>(_alive)](bool earned) {
                   if (alive.expired() || !earned) return;
                   _rewardWatched = true;
                   // The base stars were paid in ShowLevelComplete, so just the rest is added: 3
                   // stars with multiplier 2 give 3 * (2 - 1) = 3 extra, 6 in total.
                   const int extra = stars * (multiplier - 1);
                   _setup.Screens->IncreaseLevelCompleteStars(extra);
                   PlayerProfile& profile = *_data->Profile();
                   profile.SetStar(profile.Star() + extra);
                 });
}

// Passes the continuation to the policy's placement, or runs it directly when there is no policy,
// so callers write one path for both.
void GameFlow::AdPoint(const std::function<void(AdPlacementPolicy&, std::function<void()>)>& show,
                       std::function<void()> then) {
  if (_policy)
    show(*_policy, std::move(then));
  else
    then();
}

// The booster offer.

void GameFlow::ShowNotEnoughBooster(ResourceID type, std::function<void()> onComplete) {
  PlayerProfile& profile = *_data->Profile();
  // Close, purchase and a screen that did not open share this one callback, so `onComplete` runs
  // once whichever comes first.
  auto complete = Once(std::move(onComplete));
  IFlowScreens::PurchaseItemSetup setup;
  setup.TotalCoin = profile.Coin();
  setup.Type = type;
  setup.Count = profile.GetRewardBuyBooster(type);
  setup.Price = profile.GetBoosterPrice(type);
  setup.CoinAd = profile.GetRewardWatchAd();
  setup.AdRemaining = GetAdRemaining();
  setup.OnClose = complete;
  setup.OnBuy = [this, complete, alive = std::weak_ptr<bool>(_alive)](ResourceID bought) {
    if (!alive.expired()) BuyBooster(bought, complete);
  };
  setup.OnAd = [this, alive = std::weak_ptr<bool>(_alive)] {
    if (!alive.expired()) WatchAdForCoins();
  };
  if (!_setup.Screens->ShowPurchaseItem(setup)) complete();
}

void GameFlow::BuyBooster(ResourceID type, const std::function<void()>& onComplete) {
  PlayerProfile& profile = *_data->Profile();
  const int coins = profile.Coin();
  const int price = profile.GetBoosterPrice(type);
  // Equality is enough: 100 coins buy a booster priced 100 and leave 0. With fewer, the message
  // takes over `onComplete`, which is called directly if the message cannot be shown.
  if (coins < price) {
    if (!_setup.Screens->ShowMessage(std::string(NotEnoughCoinMessage), "OK", onComplete))
      onComplete();
    return;
  }
  // Runs while the profile still holds the old coins and booster count; the purchase is booked
  // after it.
  onComplete();
  const int count = profile.GetRewardBuyBooster(type);
  // Both events carry the amounts before and after, taken from the values read from the profile:
  // 250 coins and a price of 100 give 250 and 150, and 150 is what is then stored.
  _setup.Events->TrackResourceEvent("decrease", ResourceID::Coin, "not_enough_item", coins,
                                    coins - price);
  profile.SetCoin(coins - price);
  const int before = profile.GetCountBooster(type);
  _setup.Events->TrackResourceEvent("increase", type, "not_enough_item", before, before + count);
  profile.AddBooster(type, count);
  profile.BoardcastBoosterChanged(type);
  // Every screen showing coins learns the price was paid.
  profile.BoardcastCoinChanged();
}

void GameFlow::WatchAdForCoins() {
  if (!IsRewardedAdLoaded()) return;
  ShowRewardedAd(C::AdsConfig::PLACEMENT_REWARDED_BOOSTER,
                 [this, alive = std::weak_ptr<bool>(_alive)](bool earned) {
                   if (alive.expired() || !earned) return;
                   PlayerProfile& profile = *_data->Profile();
                   // Read when the ad has closed, not when it was started, so coins changed in
                   // between are kept.
                   const int coins = profile.Coin();
                   const int adCoins = profile.GetRewardWatchAd();
                   _setup.Events->TrackResourceEvent("increase", ResourceID::Coin,
                                                     "not_enough_item_ad", coins, coins + adCoins);
                   // Paid before the reward screen opens; closing that screen only announces the
                   // change, so the coins do not depend on it being shown.
                   profile.SetCoin(coins + adCoins);
                   (void)_setup.Screens->ShowReward({{ResourceID::Coin, adCoins}},
                                                    [profile = &profile, alive] {
                                                      if (!alive.expired())
                                                        profile->BoardcastCoinChanged();
                                                    });
                 });
}

// The ad placements play uses.

void GameFlow::RequestInterstitial() {
  if (_policy) _policy->RequestInterstitial();
}

void GameFlow::RequestRewardedAd() {
  if (_policy) _policy->RequestRewardedAd();
}

bool GameFlow::CanShownInterstitialAd(int condition) const {
  return _policy && _policy->CanShownInterstitialAd(condition);
}

void GameFlow::ShowInterstitial(std::string_view placementId, std::function<void()> onClosed) {
  // Without ads nothing is allowed, so nothing is shown and nobody is called.
  if (_policy) _policy->ShowInterstitial(placementId, std::move(onClosed));
}

bool GameFlow::IsRewardedAdLoaded() const {
  return _policy && _policy->IsRewardedAdLoaded();
}

void GameFlow::ShowRewardedAd(std::string_view placementId,
                              std::function<void(bool earned)> onClosed) {
  if (_policy) {
    _policy->ShowRewardedAd(placementId, std::move(onClosed));
    return;
  }
  // Unlike an interstitial, a rewarded ad answers even without a policy: the callback is told
  // nothing was earned, so a waiting caller can go on.
  if (onClosed) onClosed(false);
}

void GameFlow::StartRequestBanner(float delaySeconds) {
  if (_policy) _policy->StartRequestBanner(delaySeconds);
}

// Debug values.

std::string GameFlow::DebugValueForKey(const std::string& stat) {
  const Velmoth::GameOps::AnalyticsManager* analytics = _setup.Analytics;
  const Velmoth::GameOps::IAdManager* ads = _setup.Ads;
  // Keys that need analytics, ads or data are tested together with that source, so one whose
  // source is absent falls through to "Unknown".
  if (stat == "FIRST_OPEN_DATE" && analytics) {
    // Shifted by the local offset first, since formatting a time point applies no time zone, and
    // then cut to whole seconds so that no fraction is printed.
    const auto local = analytics->FirstOpenDate() + engine::Clock::LocalOffset();
    return fmt::format("{:%m/%d/%Y %H:%M:%S}",
                       std::chrono::time_point_cast<std::chrono::seconds>(local));
  }
  if (stat == "MATCH_COUNT" && analytics) return std::to_string(analytics->MatchCount());
  if (stat == "SESSION_COUNT" && analytics) return std::to_string(analytics->SessionCount());
  if (stat == "TIME_CHALLENGE" && _data)
    return BoolText(_data->Prefs()->GetInt("UNLOCK_NEW_MODE", 0) == 1);
  if (stat == "INTERS_PLAYING" && ads) return BoolText(ads->IsPlayingFullscreenlAds());
  if (stat == "INTERS_LOADED" && ads) return BoolText(ads->IsInterstitialAdLoaded());
  if (stat == "INTERS_FAILED" && ads) return BoolText(ads->IsInterstitialAdFailedToLoad());
  if (stat == "INTERS_CLOSED")
    return BoolText(Velmoth::GameOps::NativeHelper::IsFullScreenAdNativeClosed());
  return "Unknown";
}

}  // namespace Game
