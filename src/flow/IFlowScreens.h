#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/core/ResourceID.h"

namespace Game {

// The screens the game flow opens, by what each is set up with, so the flow's rules are told
// apart from how the screens draw themselves. UIFlowScreens shows them through the screen
// manager by name ("HomeUI", "SettingUI", "LevelCompleteUI", ...); tests script them.
//
// Each show sets its screen up at once with the values and callbacks given; a screen runs
// its callback once, when it is done, as the screen would (a claim, the end of a hide, a
// touch). A show that cannot be made (the screen is missing) is logged by the implementation
// and returns false; its callbacks then never run. Main thread only.
class IFlowScreens {
 public:
  // The screens the flow can ask about.
  enum class Screen { Loading, Home, Setting, PiggyBank, LevelComplete, PurchaseItem, Shop };

  struct HomeSetup {
    int TotalCoin = 0;
    int TotalStar = 0;
    int CurrentLevel = 1;
    std::function<void()> OnPlay, OnShop, OnPiggyBank, OnSetting;
  };
  struct PurchaseItemSetup {
    int TotalCoin = 0;
    ResourceID Type = ResourceID::Hint;
    int Count = 0;
    int Price = 0;
    int CoinAd = 0;
    int AdRemaining = 0;
    // The close button; the buy button (the screen has started closing); the watch-ad
    // button (the screen stays open).
    std::function<void()> OnClose;
    std::function<void(ResourceID)> OnBuy;
    std::function<void()> OnAd;
  };
  using Rewards = std::vector<std::pair<ResourceID, int>>;

  virtual ~IFlowScreens() = default;

  // The loading screen on layer 1: shown on top, or taken off without being destroyed.
  virtual void ShowLoading() = 0;
  virtual void HideLoading() = 0;

  // Home stays until CloseHome (released and destroyed); its play button closes it and then
  // runs OnPlay; shop, piggy bank and settings run their callback with home left open.
  virtual bool ShowHome(const HomeSetup& setup) = 0;
  virtual void CloseHome() = 0;
  // The banner's height in game-area units, for home's bottom border.
  virtual void SetHomeAdBorder(float offsetY) = 0;

  // Settings; `onCheat` empty: no way to the cheat screen.
  virtual bool ShowSetting(std::function<void()> onTutorial, std::function<void()> onCheat) = 0;
  virtual bool ShowTutorial() = 0;
  virtual bool ShowCheat() = 0;

  // The level-complete screen; Next and Home release it and run their callback; the watch-ad
  // button gives the multiplier under the moving bar. IncreaseLevelCompleteStars counts the
  // shown stars up by `stars` over a second, then releases the screen and runs onContinue.
  virtual bool ShowLevelComplete(int star, std::function<void()> onContinue,
                                 std::function<void()> onHome,
                                 std::function<void(int multiplier)> onAd) = 0;
  virtual void IncreaseLevelCompleteStars(int stars) = 0;

  // The reward screen: the rows in order; `onClaim` once the player has claimed.
  virtual bool ShowReward(const Rewards& rewards, std::function<void()> onClaim) = 0;
  // The piggy-bank collect screen: counts the bank up from `coinInBank` by `coinCollect` and
  // closes itself; `onComplete` when it has closed.
  virtual bool ShowPiggyCollect(int coinInBank, int coinCollect,
                                std::function<void()> onComplete) = 0;
  // The piggy-bank screen with the bank and no tiers to break (a run without a store);
  // `onClose` on its close. With a store the shop shows it (IShopScreens).
  virtual bool ShowPiggyBank(int coinInBank, std::function<void()> onClose) = 0;
  virtual bool ShowPurchaseItem(const PurchaseItemSetup& setup) = 0;
  // One message with one button; `onClose` when the button is touched.
  virtual bool ShowMessage(const std::string& message, const std::string& buttonName,
                           std::function<void()> onClose) = 0;

  // The screen is shown now (opened and not yet closed or released).
  virtual bool IsShown(Screen screen) const = 0;
};

}  // namespace Game
