#pragma once

#include <fmt/format.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/core/ResourceID.h"
#include "src/flow/IFlowScreens.h"

namespace flow_test {

// IFlowScreens as a test scripts it: every show is recorded in `calls` ("ShowHome(120, 7, 3)",
// "ShowReward(Coin x500)", "ShowPiggyCollect(0, 500)", "ShowLevelComplete(9)", ...), the
// screen counts as shown until the test closes it, and its callbacks wait for the test's
// touch (Claim, Next, HomeButton, ...), which runs them as the screen would: once, with the
// screen gone first.
class ScriptedFlowScreens : public Game::IFlowScreens {
 public:
  std::vector<std::string> calls;
  bool loadingShown = false;
  // Shows of these fail (the screen is missing).
  std::vector<Screen> missing;

  // Last set-ups.
  HomeSetup home;
  PurchaseItemSetup purchase;
  std::function<void()> settingTutorial, settingCheat;
  std::function<void()> levelContinue, levelHome;
  std::function<void(int)> levelAd;
  std::function<void()> rewardClaim, collectDone, messageClose, piggyClose;
  // Runs as a show of the reward or the piggy-bank collect screen begins: where the game's
  // screen loads its template, frames that a killed run may end in.
  std::function<void()> whileShowingReward;
  float homeBorder = -1;
  int shownHomes = 0, shownSettings = 0, shownPiggyBanks = 0;

  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // The player's touches.
  void Play() {
    _shown[Screen::Home] = false;
    Run(home.OnPlay);
  }
  void Claim() { Take(rewardClaim); }
  void CollectEnds() { Take(collectDone); }
  void Next() {
    _shown[Screen::LevelComplete] = false;
    Take(levelContinue);
  }
  void HomeButton() {
    _shown[Screen::LevelComplete] = false;
    Take(levelHome);
  }
  void WatchAd(int multiplier) {
    Run([&] { levelAd(multiplier); });
  }
  void CloseSetting() { _shown[Screen::Setting] = false; }
  void MessageOk() { Take(messageClose); }
  void ClosePurchase() {
    _shown[Screen::PurchaseItem] = false;
    Run(purchase.OnClose);
  }
  void Buy() {
    _shown[Screen::PurchaseItem] = false;
    Run([&] { purchase.OnBuy(purchase.Type); });
  }
  void PurchaseAd() { Run(purchase.OnAd); }

  // IFlowScreens.
  void ShowLoading() override {
    calls.push_back("ShowLoading");
    loadingShown = true;
  }
  void HideLoading() override {
    calls.push_back("HideLoading");
    loadingShown = false;
  }
  bool ShowHome(const HomeSetup& setup) override {
    calls.push_back(
        fmt::format("ShowHome({}, {}, {})", setup.TotalCoin, setup.TotalStar, setup.CurrentLevel));
    home = setup;
    ++shownHomes;
    return Open(Screen::Home);
  }
  void CloseHome() override {
    calls.push_back("CloseHome");
    _shown[Screen::Home] = false;
  }
  void SetHomeAdBorder(float offsetY) override { homeBorder = offsetY; }
  bool ShowSetting(std::function<void()> onTutorial, std::function<void()> onCheat) override {
    calls.push_back(fmt::format("ShowSetting({})", onCheat ? "cheat" : "no cheat"));
    settingTutorial = std::move(onTutorial);
    settingCheat = std::move(onCheat);
    ++shownSettings;
    return Open(Screen::Setting);
  }
  bool ShowTutorial() override {
    calls.push_back("ShowTutorial");
    return true;
  }
  bool ShowCheat() override {
    calls.push_back("ShowCheat");
    return true;
  }
  bool ShowLevelComplete(int star, std::function<void()> onContinue, std::function<void()> onHome,
                         std::function<void(int)> onAd) override {
    calls.push_back(fmt::format("ShowLevelComplete({})", star));
    levelContinue = std::move(onContinue);
    levelHome = std::move(onHome);
    levelAd = std::move(onAd);
    return Open(Screen::LevelComplete);
  }
  void IncreaseLevelCompleteStars(int stars) override {
    calls.push_back(fmt::format("IncreaseLevelCompleteStars({})", stars));
    // The count-up ends the screen and continues, as the screen does a second later.
    _shown[Screen::LevelComplete] = false;
    Take(levelContinue);
  }
  bool ShowReward(const Rewards& rewards, std::function<void()> onClaim) override {
    std::string rows;
    for (const auto& [type, amount] : rewards)
      rows += fmt::format("{}{} x{}", rows.empty() ? "" : ", ", Game::ToString(type), amount);
    if (whileShowingReward) whileShowingReward();
    calls.push_back(fmt::format("ShowReward({})", rows));
    rewardClaim = std::move(onClaim);
    return true;
  }
  bool ShowPiggyCollect(int coinInBank, int coinCollect,
                        std::function<void()> onComplete) override {
    if (whileShowingReward) whileShowingReward();
    calls.push_back(fmt::format("ShowPiggyCollect({}, {})", coinInBank, coinCollect));
    collectDone = std::move(onComplete);
    return true;
  }
  bool ShowPiggyBank(int coinInBank, std::function<void()> onClose) override {
    calls.push_back(fmt::format("ShowPiggyBank({})", coinInBank));
    piggyClose = std::move(onClose);
    ++shownPiggyBanks;
    return Open(Screen::PiggyBank);
  }
  bool ShowPurchaseItem(const PurchaseItemSetup& setup) override {
    calls.push_back(fmt::format("ShowPurchaseItem({}, {}, x{}, {} coins, ad +{}, {} ads)",
                                setup.TotalCoin, Game::ToString(setup.Type), setup.Count,
                                setup.Price, setup.CoinAd, setup.AdRemaining));
    purchase = setup;
    return Open(Screen::PurchaseItem);
  }
  bool ShowMessage(const std::string& message, const std::string& buttonName,
                   std::function<void()> onClose) override {
    calls.push_back(fmt::format("ShowMessage({}, {})", message, buttonName));
    messageClose = std::move(onClose);
    return true;
  }
  bool IsShown(Screen screen) const override {
    auto it = _shown.find(screen);
    return it != _shown.end() && it->second;
  }

 private:
  bool Open(Screen screen) {
    for (Screen m : missing)
      if (m == screen) return false;
    _shown[screen] = true;
    return true;
  }
  static void Run(const std::function<void()>& f) {
    if (f) f();
  }
  // Runs a one-shot callback and forgets it, as a screen that is gone cannot call again.
  static void Take(std::function<void()>& f) {
    auto run = std::move(f);
    f = nullptr;
    if (run) run();
  }

  std::map<Screen, bool> _shown;
};

}  // namespace flow_test
