#pragma once

#include <functional>
#include <string>

#include "engine/scene/SceneRef.h"
#include "src/flow/IFlowScreens.h"

namespace Velmoth::Common::UI {
class UIController;
}

namespace Game {

class HomeUI;
class LevelCompleteUI;
class LoadingUI;
class PurchaseItemUI;
class SettingUI;

// The game flow's screens as the game shows them: by name through the screen manager
// (UIManager::Instance()), on layer 0 on top of the stack, set up at once; the loading
// screen is one instance on layer 1, taken off without being destroyed. "PiggyBankUI" is not
// in this build: its show is logged and refused. A screen that cannot be shown (no manager,
// a missing template) is logged by the manager and refused. Main thread only.
class UIFlowScreens : public IFlowScreens {
 public:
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

 private:
  engine::SceneRef<LoadingUI> _loading;
  engine::SceneRef<HomeUI> _home;
  engine::SceneRef<SettingUI> _setting;
  engine::SceneRef<LevelCompleteUI> _levelComplete;
  engine::SceneRef<PurchaseItemUI> _purchase;
};

}  // namespace Game
