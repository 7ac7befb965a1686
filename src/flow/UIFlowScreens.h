#pragma once

#include <functional>
#include <string>

#include <vector>

#include "engine/scene/SceneRef.h"
#include "src/flow/IFlowScreens.h"
#include "src/shop/IShopScreens.h"

namespace Velmoth::Common::UI {
class UIController;
}

namespace Game {

class HomeUI;
class LevelCompleteUI;
class LoadingUI;
class PiggyBankUI;
class PurchaseItemUI;
class SettingUI;
class ShopUI;

// The game flow's and the shop's screens as the game shows them: by name through the screen
// manager (UIManager::Instance()), on layer 0 on top of the stack, set up at once; the
// loading screen is one instance on layer 1, taken off without being destroyed. "ShopUI"
// gets the shop's own records (their prices follow the store) and "PiggyBankUI" keeps the
// tiers it was shown with, so the shop can reset it and refresh its prices. A reward the
// store delivered late ("RewardUI") shows at once over whatever is up. A screen that cannot be
// shown (no manager, a missing template) is logged by the manager and refused. Main thread
// only.
class UIFlowScreens : public IFlowScreens {
 public:
  // The remaining-ads figure the shop's ad entries show.
  static constexpr int AdRemaining = 10;

  void ShowLoading() override;
  void HideLoading() override;
  bool ShowHome(const HomeSetup& setup) override;
  void CloseHome() override;
  void SetHomeAdBorder(float offsetY) override;
  bool ShowSetting(std::function<void()> onTutorial, std::function<void()> onCheat) override;
  bool ShowTutorial() override;
  bool ShowCheat() override;
  bool ShowLevelComplete(int star, std::function<void()> onContinue, std::function<void()> onHome,
                         std::function<void(int multiplier)> onAd) override;
  void IncreaseLevelCompleteStars(int stars) override;
  bool ShowReward(const Rewards& rewards, std::function<void()> onClaim) override;
  bool ShowPiggyCollect(int coinInBank, int coinCollect, std::function<void()> onComplete) override;
  bool ShowPiggyBank(int coinInBank, std::function<void()> onClose) override;
  bool ShowPurchaseItem(const PurchaseItemSetup& setup) override;
  bool ShowMessage(const std::string& message, const std::string& buttonName,
                   std::function<void()> onClose) override;
  bool IsShown(Screen screen) const override;

  // The same screens as the shop shows them.
  IShopScreens& ShopScreens() { return _shopScreens; }

 private:
  // IShopScreens over these screens (its reward show answers nothing, the flow's a bool).
  class ShopSide : public IShopScreens {
   public:
    explicit ShopSide(UIFlowScreens& screens) : _screens(screens) {}
    void ShowLoading() override { _screens.ShowLoading(); }
    void HideLoading() override { _screens.HideLoading(); }
    void ShowReward(const RewardList& rewards, std::function<void()> onClaim) override;
    void ShowLateReward(const RewardList& rewards, std::function<void()> onClaim) override;
    void ShowShop(int coin, const std::vector<IAPData>& shop, const std::vector<IAPData>& offers,
                  std::function<void(const IAPData&)> onPurchase) override;
    void ShowPiggyBank(int coinInBank, const std::vector<IAPData>& tiers,
                       std::function<void(const IAPData&)> onBreak,
                       std::function<void()> onClose) override;
    void ResetPiggyBank(int coinInBank) override;
    void RefreshPiggyPrices() override;

   private:
    UIFlowScreens& _screens;
  };

  engine::SceneRef<LoadingUI> _loading;
  engine::SceneRef<HomeUI> _home;
  engine::SceneRef<SettingUI> _setting;
  engine::SceneRef<LevelCompleteUI> _levelComplete;
  engine::SceneRef<PurchaseItemUI> _purchase;
  engine::SceneRef<ShopUI> _shop;
  engine::SceneRef<PiggyBankUI> _piggyBank;
  // The shop's tier records the piggy screen shows (they live as long as the shop).
  const std::vector<IAPData>* _piggyTiers = nullptr;
  ShopSide _shopScreens{*this};
};

}  // namespace Game
