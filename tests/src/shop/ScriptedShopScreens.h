/*
 * Stands in for the shop's screens, turning each call into a line of text that a test can compare.
 * Callbacks handed to a screen are kept, not run, so the test decides when the player answers.
 */
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "src/shop/IShopScreens.h"

namespace shoptest {

// Joins the rewards in list order: 500 Coin and 2 Hint give "Coin=500,Hint=2". The comma depends
// on whether any text is there yet, so no rewards give an empty string.
inline std::string RewardText(const Game::RewardList& rewards) {
  std::string text;
  for (const auto& [id, value] : rewards)
    text += fmt::format("{}{}={}", text.empty() ? "" : ",", Game::ToString(id), value);
  return text;
}

// IShopScreens as a test sees it: `calls` records every screen call in order
// ("ShowLoading", "ShowReward(Coin=100)", "ShowShop(11,1)", ...); the latest callbacks are
// kept for the test to press.
class ScriptedShopScreens : public Game::IShopScreens {
 public:
  std::vector<std::string> calls;
  // Shared by ShowReward and ShowLateReward, so the later screen replaces the earlier callback.
  // Empty until one of them is shown, and calling it then throws std::bad_function_call.
  std::function<void()> claim;
  std::function<void(const Game::IAPData&)> purchase, breakBank;
  std::function<void()> closePiggy;
  // Shows minus hides: 0 when they balance, negative if a hide had no show.
  int loadingShown = 0;

  void ShowLoading() override {
    ++loadingShown;
    calls.push_back("ShowLoading");
  }
  void HideLoading() override {
    --loadingShown;
    calls.push_back("HideLoading");
  }
  void ShowReward(const Game::RewardList& rewards, std::function<void()> onClaim) override {
    calls.push_back("ShowReward(" + RewardText(rewards) + ")");
    claim = std::move(onClaim);
  }
  void ShowLateReward(const Game::RewardList& rewards, std::function<void()> onClaim) override {
    calls.push_back("ShowLateReward(" + RewardText(rewards) + ")");
    claim = std::move(onClaim);
  }
  void ShowShop(int coin, const std::vector<Game::IAPData>& shop,
                const std::vector<Game::IAPData>& offers,
                std::function<void(const Game::IAPData&)> onPurchase) override {
    // Only the list sizes are recorded, not the entries.
    calls.push_back(fmt::format("ShowShop({},{},{})", coin, shop.size(), offers.size()));
    purchase = std::move(onPurchase);
  }
  void ShowPiggyBank(int coinInBank, const std::vector<Game::IAPData>& tiers,
                     std::function<void(const Game::IAPData&)> onBreak,
                     std::function<void()> onClose) override {
    calls.push_back(fmt::format("ShowPiggyBank({},{})", coinInBank, tiers.size()));
    breakBank = std::move(onBreak);
    closePiggy = std::move(onClose);
  }
  // Leaves breakBank and closePiggy as the last ShowPiggyBank set them.
  void ResetPiggyBank(int coinInBank) override {
    calls.push_back(fmt::format("ResetPiggyBank({})", coinInBank));
  }
  void RefreshPiggyPrices() override { calls.push_back("RefreshPiggyPrices"); }
};

}  // namespace shoptest
