/*
 * Puts the game's screens up through the screen manager and fills them with data and callbacks as
 * soon as they appear. A typical method asks the Show helper for a screen, keeps a reference if
 * something needs it later, reports false when none came and otherwise calls Setup. The kept
 * references answer IsShown and let later calls close or update a screen. The nested shop side
 * works on the same references, so the flow and the shop agree on which piggy bank is up.
 */
#include "src/flow/UIFlowScreens.h"

#include <utility>

#include "engine/core/Log.h"
#include "src/screens/CheatUI.h"
#include "src/screens/HomeUI.h"
#include "src/screens/LevelCompleteUI.h"
#include "src/screens/LoadingUI.h"
#include "src/screens/MessageUI.h"
#include "src/screens/PiggyBankUI.h"
#include "src/screens/PiggyCollectUI.h"
#include "src/screens/PurchaseItemUI.h"
#include "src/screens/RewardUI.h"
#include "src/screens/SettingUI.h"
#include "src/screens/ShopUI.h"
#include "src/screens/TutorialUI.h"
#include "src/ui/UIManager.h"

namespace Game {
namespace {

using Velmoth::Common::UI::UIController;
using Velmoth::Common::UI::UIManager;

// Gives null both without a manager and when the manager has no screen to give, so callers need a
// single test before Setup.
template <class T>
T* Show(const char* name, int layer = UIManager::UI_LAYER_NORMAL) {
  UIManager* manager = UIManager::Instance();
  return manager ? manager->ShowUIOnTop<T>(name, layer) : nullptr;
}

// Up and not on its way out.
bool Open(const UIController* screen) {
  // The null test comes first, so callers can pass a reference's Get() unchecked.
  return screen && !screen->IsDestroyed() && !screen->IsClosing();
}

}  // namespace

void UIFlowScreens::ShowLoading() {
  // An instance that still exists is raised again; a new one is made only when the reference is
  // empty.
  if (!_loading)
    _loading = Show<LoadingUI>(LoadingUI::Name, LoadingUI::Layer);
  else if (auto* manager = UIManager::Instance())
    manager->ShowUIOnTop(_loading.Get(), LoadingUI::Layer);
}

void UIFlowScreens::HideLoading() {
  if (!_loading) return;
  // With false the instance survives, so _loading stays set after hiding and the next ShowLoading
  // can reuse it.
  if (auto* manager = UIManager::Instance()) manager->ReleaseUI(_loading.Get(), false);
}

bool UIFlowScreens::ShowHome(const HomeSetup& setup) {
  HomeUI* home = Show<HomeUI>(HomeUI::Name);
  // Stored even when null, so a failed show does not leave a reference to an earlier screen. The
  // other referenced screens that are set up on each show follow the same order.
  _home = home;
  if (!home) return false;
  home->Setup(setup.TotalCoin, setup.TotalStar, setup.CurrentLevel, setup.OnPlay, setup.OnShop,
              setup.OnPiggyBank, setup.OnSetting);
  return true;
}

void UIFlowScreens::CloseHome() {
  if (HomeUI* home = _home.Get())
    if (auto* manager = UIManager::Instance()) manager->ReleaseUI(home, true);
  // Dropped at once, so IsShown(Home) is false from here on, whatever the manager still does with
  // the screen.
  _home = nullptr;
}

// The offset is not remembered: without a home screen the call does nothing, and a home screen
// shown later has to be given it again.
void UIFlowScreens::SetHomeAdBorder(float offsetY) {
  if (HomeUI* home = _home.Get()) home->SetAdBorderPosition(offsetY);
}

bool UIFlowScreens::ShowSetting(std::function<void()> onTutorial, std::function<void()> onCheat) {
  SettingUI* setting = Show<SettingUI>(SettingUI::Name);
  _setting = setting;
  if (!setting) return false;
  setting->Setup(std::move(onTutorial));
  // Not a parameter of Setup, so it is assigned separately; an empty function clears an earlier
  // callback.
  setting->OnCheat = std::move(onCheat);
  return true;
}

bool UIFlowScreens::ShowTutorial() {
  return Show<TutorialUI>(TutorialUI::Name) != nullptr;
}

bool UIFlowScreens::ShowCheat() {
  CheatUI* cheat = Show<CheatUI>(CheatUI::Name);
  if (!cheat) return false;
  cheat->Setup();
  return true;
}

bool UIFlowScreens::ShowLevelComplete(int star, std::function<void()> onContinue,
                                      std::function<void()> onHome,
                                      std::function<void(int multiplier)> onAd) {
  LevelCompleteUI* screen = Show<LevelCompleteUI>(LevelCompleteUI::Name);
  _levelComplete = screen;
  if (!screen) return false;
  screen->Setup(star, std::move(onContinue), std::move(onHome), std::move(onAd));
  return true;
}

// Does nothing once the screen is gone. Closing is not tested, so a screen on its way out still
// gets the stars.
void UIFlowScreens::IncreaseLevelCompleteStars(int stars) {
  if (LevelCompleteUI* screen = _levelComplete.Get()) screen->IncreaseStars(stars);
}

// On false, onClaim has not been run and the caller has to carry on by itself.
bool UIFlowScreens::ShowReward(const Rewards& rewards, std::function<void()> onClaim) {
  RewardUI* reward = Show<RewardUI>(RewardUI::Name);
  if (!reward) return false;
  reward->Setup(rewards, std::move(onClaim));
  return true;
}

bool UIFlowScreens::ShowPiggyCollect(int coinInBank, int coinCollect,
                                     std::function<void()> onComplete) {
  PiggyCollectUI* collect = Show<PiggyCollectUI>(PiggyCollectUI::Name);
  if (!collect) return false;
  collect->Setup(coinInBank, coinCollect, std::move(onComplete));
  return true;
}

bool UIFlowScreens::ShowPiggyBank(int coinInBank, std::function<void()> onClose) {
  PiggyBankUI* piggy = Show<PiggyBankUI>(PiggyBankUI::Name);
  _piggyBank = piggy;
  // This variant shows no shop tiers. Clearing the pointer keeps ResetPiggyBank and
  // RefreshPiggyPrices from putting the tiers of an earlier shop visit on this screen.
  _piggyTiers = nullptr;
  if (!piggy) return false;
  piggy->Setup(coinInBank, {}, {}, std::move(onClose));
  return true;
}

bool UIFlowScreens::ShowPurchaseItem(const PurchaseItemSetup& setup) {
  PurchaseItemUI* purchase = Show<PurchaseItemUI>(PurchaseItemUI::Name);
  _purchase = purchase;
  if (!purchase) return false;
  purchase->Setup(setup.TotalCoin, setup.Type, setup.Count, setup.Price, setup.CoinAd,
                  setup.AdRemaining, setup.OnClose, setup.OnBuy, setup.OnAd);
  return true;
}

bool UIFlowScreens::ShowMessage(const std::string& message, const std::string& buttonName,
                                std::function<void()> onClose) {
  MessageUI* screen = Show<MessageUI>(MessageUI::Name);
  if (!screen) return false;
  screen->Setup(message, buttonName);
  screen->OnClose = std::move(onClose);
  return true;
}

bool UIFlowScreens::IsShown(Screen screen) const {
  switch (screen) {
    case Screen::Loading:
      // The hidden instance still exists, so existence alone would report it as shown; being
      // active is what counts.
      return _loading && _loading->IsActive();
    case Screen::Home:
      return Open(_home.Get());
    case Screen::Setting:
      return Open(_setting.Get());
    case Screen::PiggyBank:
      return Open(_piggyBank.Get());
    case Screen::Shop:
      return _shop && !_shop->IsDestroyed() && _shop->IsOpen();
    case Screen::LevelComplete:
      return Open(_levelComplete.Get());
    case Screen::PurchaseItem:
      return Open(_purchase.Get());
  }
  // Reached only by a value without a case above.
  return false;
}

void UIFlowScreens::ShopSide::ShowReward(const RewardList& rewards, std::function<void()> onClaim) {
  (void)_screens.ShowReward(rewards, std::move(onClaim));
}

// onClaim is passed as a copy, not moved, so it is still usable here when the screen is refused.
// The claim then runs at once instead of waiting for a button that never appears.
void UIFlowScreens::ShopSide::ShowLateReward(const RewardList& rewards,
                                             std::function<void()> onClaim) {
  // Already granted and saved: shown at once, over whatever is up, as any reward is.
  if (!_screens.ShowReward(rewards, onClaim) && onClaim) onClaim();
}

void UIFlowScreens::ShopSide::ShowShop(int coin, const std::vector<IAPData>& shop,
                                       const std::vector<IAPData>& offers,
                                       std::function<void(const IAPData&)> onPurchase) {
  ShopUI* screen = Show<ShopUI>(ShopUI::Name);
  // Replaced on every call, so a refused shop makes IsShown(Shop) false.
  _screens._shop = screen;
  if (screen) screen->Setup(coin, shop, offers, std::move(onPurchase), AdRemaining);
}

void UIFlowScreens::ShopSide::ShowPiggyBank(int coinInBank, const std::vector<IAPData>& tiers,
                                            std::function<void(const IAPData&)> onBreak,
                                            std::function<void()> onClose) {
  PiggyBankUI* piggy = Show<PiggyBankUI>(PiggyBankUI::Name);
  _screens._piggyBank = piggy;
  // The address is kept, not a copy, so price changes the shop makes in this vector are seen by
  // RefreshPiggyPrices. Passing a temporary vector would leave the pointer dangling.
  _screens._piggyTiers = &tiers;
  if (piggy) {
    piggy->Setup(coinInBank, tiers, std::move(onBreak), std::move(onClose));
  } else if (onClose) {
    // Never shown: the shop must not wait for a close that cannot come.
    onClose();
  }
}

void UIFlowScreens::ShopSide::ResetPiggyBank(int coinInBank) {
  // Both tests are needed: the screen may be gone, or it may be the flow's variant, which has no
  // tiers.
  if (PiggyBankUI* piggy = _screens._piggyBank.Get(); piggy && _screens._piggyTiers)
    piggy->ResetBank(coinInBank, *_screens._piggyTiers);
}

void UIFlowScreens::ShopSide::RefreshPiggyPrices() {
  // The same two conditions as for the reset; a refresh while no shop tiers are up is simply
  // skipped.
  if (PiggyBankUI* piggy = _screens._piggyBank.Get(); piggy && _screens._piggyTiers)
    piggy->RefreshPrice(*_screens._piggyTiers);
}

}  // namespace Game
