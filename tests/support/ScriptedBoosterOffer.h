#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/core/ResourceID.h"
#include "src/flow/rules/IBoosterOffer.h"
#include "src/flow/rules/PlayerProfile.h"

namespace testing_support {

// IBoosterOffer as a test scripts it: the player either buys one booster or closes the
// offer. `calls` records "ShowNotEnoughBooster(Hint)". Buying runs the callback, then takes
// `price` coins and adds one booster to the profile and broadcasts the booster change, in
// the real offer's order. With holdCallbacks the offer stays open until Finish().
class ScriptedBoosterOffer : public Game::IBoosterOffer {
 public:
  enum class Choice { BuysOne, Closes };

  // The profile a purchase is paid from and added to; null: the purchase only calls back.
  explicit ScriptedBoosterOffer(Game::PlayerProfile* profile = nullptr) : _profile(profile) {}

  Choice choice = Choice::BuysOne;
  int price = 0;
  bool holdCallbacks = false;
  std::vector<std::string> calls;

  void ShowNotEnoughBooster(Game::ResourceID type, std::function<void()> onComplete) override {
    calls.push_back(fmt::format("ShowNotEnoughBooster({})", Game::ToString(type)));
    auto done = [this, type, buys = choice == Choice::BuysOne, onComplete = std::move(onComplete)] {
      if (onComplete) onComplete();
      if (!buys || !_profile) return;
      _profile->SetCoin(_profile->Coin() - price);
      _profile->AddBooster(type, 1);
      _profile->BoardcastBoosterChanged(type);
    };
    if (holdCallbacks)
      _held.push_back(std::move(done));
    else
      done();
  }

  // Ends every open offer with the choice it was shown under, oldest first.
  void Finish() {
    while (!_held.empty()) {
      auto next = std::move(_held.front());
      _held.erase(_held.begin());
      next();
    }
  }
  size_t HeldCount() const { return _held.size(); }

 private:
  Game::PlayerProfile* _profile;
  std::vector<std::function<void()>> _held;
};

}  // namespace testing_support
