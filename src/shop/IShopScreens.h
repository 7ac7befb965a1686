#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "src/core/IAPData.h"
#include "src/core/ResourceID.h"

namespace Game {

// The rewards of one grant, in the order they were added.
using RewardList = std::vector<std::pair<ResourceID, int>>;

// The screens the shop opens, handed to it by the game flow (which shows them through the
// screen manager). Main thread only; the callbacks are called at most once, on the main
// thread, possibly frames later.
class IShopScreens {
 public:
  virtual ~IShopScreens() = default;

  virtual void ShowLoading() = 0;
  virtual void HideLoading() = 0;
  // "RewardUI" with `rewards`; `onClaim` when the player claims them.
  virtual void ShowReward(const RewardList& rewards, std::function<void()> onClaim) = 0;
  // A purchase granted while nobody waited for it (paid while the game was closed, a late
  // deferred payment, an answer after the wait ran out): the game shows it when it can.
  virtual void ShowLateReward(const RewardList& rewards, std::function<void()> onClaim) = 0;
  // "ShopUI" with the coins, the shop and offer entries (the shop's own records, so their
  // prices follow the store) and the purchase action.
  virtual void ShowShop(int coin, const std::vector<IAPData>& shop,
                        const std::vector<IAPData>& offers,
                        std::function<void(const IAPData&)> onPurchase) = 0;
  // "PiggyBankUI" with the bank, the tiers, the break action (with the tier chosen) and the
  // close action.
  virtual void ShowPiggyBank(int coinInBank, const std::vector<IAPData>& tiers,
                             std::function<void(const IAPData&)> onBreak,
                             std::function<void()> onClose) = 0;
  // The open piggy screen shows the bank `coinInBank` afresh.
  virtual void ResetPiggyBank(int coinInBank) = 0;
  // The open piggy screen shows its tiers' prices afresh.
  virtual void RefreshPiggyPrices() = 0;
};

}  // namespace Game
