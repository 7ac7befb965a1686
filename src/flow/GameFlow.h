#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Result.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneRef.h"
#include "src/core/ResourceID.h"
#include "src/flow/FirstScene.h"
#include "src/flow/IFlowScreens.h"
#include "src/flow/ads/AdPlacementPolicy.h"
#include "src/flow/rules/IAdPlacements.h"
#include "src/flow/rules/IBoosterOffer.h"
#include "src/flow/states/GSMachine.h"
#include "src/levels/LevelData.h"
#include "src/services/IMainAppService.h"
#include "src/ui/UIManager.h"
#include "src/util/IDebugCategory.h"

namespace engine {
class Preferences;
class World;
}  // namespace engine

namespace Velmoth::GameOps {
class AnalyticsManager;
class IAdManager;
}  // namespace Velmoth::GameOps

namespace Game {

class GameData;
class GameplayController;
class IAPManager;
class IGameplayEvents;
class IShopScreens;
class IStore;
class LevelManager;
class ObjectFactory;
class PlayerProfile;

// The game's top-level controller, one component on the persistent scene object "GameFlow":
// it loads the game's data (GameData), boots, runs the state machine init → home ⇄ gameplay,
// makes and ends the play controller, and routes a level's outcome to its reward, the
// level-complete screen, ads and the next level. It is also the ad placements and the booster
// offer play is handed, and the debug category "App".
//
// Boot (the start-up routine, then the init state): the loading screen until the app services
// report ready — at most ServicesReadyTimeout seconds, after which the wait is logged and the
// game boots on (it plays offline) —, the sound switches, the machine in Init; the generation
// table; after BootDelay seconds the app-open interstitial of its own ad unit is asked for and
// waited for up to AppOpenAdBudget seconds (shown at once when ready, and waited for until it
// closes); the regular ad set-up; then a SceneTransition (a TransitionFade of
// TransitionDuration seconds) to Home, or to Gameplay at the start level when one was given.
//
// Home shows "HomeUI" with coins, stars and the current level; play loads the current level
// and fades to Gameplay; settings, shop ("ShopUI") and piggy bank ("PiggyBankUI") open over
// home, one screen per action at a time. The shop (IAPManager, over the store handed in)
// loads its tables and starts the store when Init is entered, and runs every purchase. Gameplay
// makes "GameplayController" with the factory and this flow as its ads and booster offer; its home
// fades back to Home.
//
// A won level (OnLevelCompleted): the level advances at once (saved), then the reward is paid
// at once (saved) and its screen shown — coins for levels 1 and every fifth ("RewardUI"),
// otherwise 500 into the piggy bank ("PiggyCollectUI") —, so a run killed before the claim
// starts again on the next level with the reward paid once. After the screen: the stars are
// added, the level-complete sound plays and "LevelCompleteUI" offers continue (game end
// event, the next level after the paced interstitial unless the multiplier ad was watched),
// home (the paced interstitial from level 2) and the star multiplier for a rewarded ad.
//
// Without an ad manager the flow plays with no ads: nothing is ever loaded, no interstitial
// shows, a rewarded ad pays nothing, and the boot does not wait for the app-open ad.
//
// Life cycle: Create on the main thread after the first scene and the app services; the
// engine starts it before the next frame. Its object is destroyed before the world (and the
// store handed in, the host, the screens and the events, which must outlive it).
class GameFlow : public engine::Component,
                 public IAdPlacements,
                 public IBoosterOffer,
                 public IDebugCategory {
  VELMOTH_COMPONENT(GameFlow)

 public:
  enum class GameState : int32_t { Init = 0, Home = 1, Gameplay = 2, Tutorial = 3 };
  using StateMachine = Velmoth::Common::GSMachine<GameState>;

  static constexpr std::string_view ObjectName = "GameFlow";
  static constexpr std::string_view DebugCategoryName = "App";
  // Seconds the boot waits before asking for the app-open ad, and the budget it then waits.
  static constexpr float BootDelay = 1.5f;
  static constexpr float AppOpenAdBudget = 10.5f;
  // Real seconds the loading screen waits for the app services before the game boots on.
  static constexpr float ServicesReadyTimeout = 5.0f;
  static constexpr float TransitionDuration = 0.667f;
  static constexpr int TargetFrameRate = 60;
  static constexpr int RemainingAd = AdPlacementPolicy::AdRemaining;
  // The app-open interstitial's ad unit when none is given: the ad network's test unit.
  static constexpr std::string_view DefaultAppOpenAdUnitId =
      "ca-app-pub-3940256099942544/1033173712";
  // The booster purchase refused for too few coins.
  static constexpr std::string_view NotEnoughCoinMessage = "Not enough Coin.\nLet buys coin!";

  struct Setup {
    FirstScene Scene;
    // The screens the flow opens; must outlive the flow.
    IFlowScreens* Screens = nullptr;
    // The app host; none: the services count as ready and nothing is subscribed.
    Velmoth::GameOps::IMainAppService* App = nullptr;
    // The ad manager; none: no ads.
    Velmoth::GameOps::IAdManager* Ads = nullptr;
    // The analytics manager the debug values read; none: "Unknown".
    Velmoth::GameOps::AnalyticsManager* Analytics = nullptr;
    IGameplayEvents* Events = nullptr;
    // The platform store the shop buys through and the shop's screens; without either the
    // home screen's shop opens nothing and its piggy bank shows the bank without tiers.
    // Both must outlive the flow.
    IStore* ShopStore = nullptr;
    IShopScreens* ShopScreens = nullptr;
    // Seconds the web time runs ahead of the device clock (the free entry's timer); none: 0.
    std::function<double()> WebTimeOffsetSeconds;
    // Starts the request for the current date from the web time service; the init state
    // calls it once. None: timers run on the device clock.
    std::function<void()> RequestWebDate;
    // The preferences store the caller keeps, or a file of the flow's own (empty: the data
    // folder's).
    engine::Preferences* Store = nullptr;
    std::filesystem::path PrefsFile;
    std::function<bool(std::string_view id)> IncludeObject;
    // The settings screen offers the cheat screen.
    bool EnableCheat = false;
    // The boot goes to gameplay at this level (made current) instead of home.
    std::optional<int> StartLevel;
    std::string AppOpenAdUnitId = std::string(DefaultAppOpenAdUnitId);
    // Off: the boot neither waits BootDelay nor asks for the app-open ad (start-up timing).
    bool AppOpenAd = true;
    AdPlacementPolicy::UnixClock Now = AdPlacementPolicy::SystemUnixNow;
  };

  // Makes the persistent object "GameFlow" with the flow on it and loads the game's data.
  // Switches the engine's log off (VELMOTH_LOG=1 keeps it), aims at 60 frames a second and
  // registers the debug category. A second flow, a start level below 1 or data that cannot be
  // read is an error; the object is then gone.
  static engine::Result<GameFlow*> Create(engine::World& world, Setup setup);
  // The live flow, or null.
  static GameFlow* Instance();

  ~GameFlow() override;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // State.
  StateMachine& Machine() { return _gsMachine; }
  std::optional<GameState> CurrentState() const { return _gsMachine.CurrentState(); }
  // The start-up routine has started the machine.
  bool Booted() const { return _booted; }
  GameplayController* Controller() const;
  const LevelData& CurrentLevelData() const { return _currentLevelData; }
  PlayerProfile* Profile() const;
  LevelManager* Levels() const;
  ObjectFactory* Factory() const;
  engine::Preferences* Prefs() const;
  AdPlacementPolicy* Policy() const { return _policy.get(); }
  // The shop and its purchases; none without a store.
  IAPManager* Shop() const { return _shop.get(); }

  // Blocks UI input and fades out and in over TransitionDuration; `onSceneOutFinished` runs
  // while the screen is covered, and input comes back when it is uncovered.
  void SceneTransition(std::function<void()> onSceneOutFinished);
  void ShowLoading();
  void HideLoading();
  engine::ListenerId SubscribeAppPause(Velmoth::GameOps::AppPaused listener);
  void UnSubscribeAppPause(engine::ListenerId id);
  void ShowCheat();
  // Shows the screen `uiPath` on top of layer 0, hiding the set below when `overlay`; null
  // (logged by the screen manager) when it cannot be shown.
  template <class T>
  T* ShowUI(const std::string& uiPath, bool overlay) {
    auto* manager = Velmoth::Common::UI::UIManager::Instance();
    return manager ? manager->ShowUIOnTop<T>(uiPath, overlay,
                                             Velmoth::Common::UI::UIManager::UI_LAYER_NORMAL)
                   : nullptr;
  }

  // Economy.
  // 500 for level 1, GetRewardLevelComplete() for a multiple of 5 (0 too), else 0.
  int GetRewardCompleteLevel(int level) const;
  // Shows "RewardUI" with `reward` coins and pays them at once (saved); `cb` on the claim,
  // then the coin change is broadcast.
  void showBonusCoin(int reward, std::function<void()> cb);
  // Shows "PiggyCollectUI" and adds PiggyCoinPerMatch to the bank at once (saved); `cb` when
  // the screen has closed.
  void showPiggyBank(std::function<void()> cb);
  // The home screen's piggy-bank action: "PiggyBankUI" with the bank and, with a store, its
  // tiers to break. One screen at a time.
  void onPiggyBank();
  // The home screen's shop action: "ShopUI" (with a store; nothing without). One at a time.
  void onShop();

  // IBoosterOffer: "PurchaseItemUI" for `type` (price, count, coins for an ad). Buying with
  // enough coins pays, adds the purchase count and broadcasts both changes; too few coins
  // shows NotEnoughCoinMessage. The ad pays coins ("RewardUI") and keeps the screen open.
  // `onComplete` runs once.
  void ShowNotEnoughBooster(ResourceID type, std::function<void()> onComplete) override;

  // IAdPlacements, over the policy (nothing loaded without an ad manager).
  void RequestInterstitial() override;
  void RequestRewardedAd() override;
  bool CanShownInterstitialAd(int condition) const override;
  void ShowInterstitial(std::string_view placementId, std::function<void()> onClosed) override;
  bool IsRewardedAdLoaded() const override;
  void ShowRewardedAd(std::string_view placementId,
                      std::function<void(bool earned)> onClosed) override;
  int GetAdRemaining() const override { return RemainingAd; }
  void StartRequestBanner(float delaySeconds) override;

  // IDebugCategory: the values of the "App" keys.
  std::string DebugValueForKey(const std::string& stat) override;

 private:
  engine::Status Load(Setup setup);
  engine::Routine StartUp();
  engine::Routine Boot();
  bool ServicesReady() const;
  StateMachine::UpdateStateDelegate OnStateChanged(GameState state);
  void InitState(Velmoth::Common::StateEvent e);
  void HomeState(Velmoth::Common::StateEvent e);
  void GameplayState(Velmoth::Common::StateEvent e);
  void OnMusicSwitched(bool on);

  bool Transitioning() const;
  void PlayFromHome();
  void OpenSetting();
  void GoHome();
  void RefreshHomeAdBorder();
  void OnLevelCompleted(const LevelData& level, int stars);
  // The screens of showBonusCoin and showPiggyBank, for a pay already made.
  void ShowRewardScreen(int reward, std::function<void()> cb);
  void ShowPiggyCollectScreen(int bankBefore, std::function<void()> cb);
  void ShowLevelComplete(int stars);
  void ContinueAfterLevelComplete();
  void WatchLevelCompleteAd(int stars, int multiplier);
  void BuyBooster(ResourceID type, const std::function<void()>& onComplete);
  void WatchAdForCoins();
  // A placement point: through the policy when there is one, else `then` at once.
  void AdPoint(const std::function<void(AdPlacementPolicy&, std::function<void()>)>& show,
               std::function<void()> then);

  Setup _setup;
  std::unique_ptr<GameData> _data;
  std::unique_ptr<AdPlacementPolicy> _policy;
  std::unique_ptr<IAPManager> _shop;
  engine::ListenerId _shopPauseListener = 0;
  StateMachine _gsMachine;
  bool _booted = false;
  bool _machineRunning = false;
  engine::SceneRef<GameplayController> _gameController;
  LevelData _currentLevelData;
  // The level-complete screen's rewarded ad paid out.
  bool _rewardWatched = false;
  engine::ListenerId _musicListener = 0;
  engine::ListenerId _homeBorderListener = 0;
  // Callbacks of screens and ads that outlive the flow find this expired.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace Game
