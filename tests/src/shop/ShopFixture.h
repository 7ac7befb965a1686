#pragma once

#include <map>
#include <memory>
#include <string>

#include "src/shop/IAPManager.h"
#include "tests/src/flow/rules/ProfileFixture.h"
#include "tests/src/shop/ScriptedShopScreens.h"
#include "tests/src/shop/ScriptedStore.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace shoptest {

// A shop over a fresh profile, scripted events, ads, store and screens. With `tables` set
// (resource path → text) the shop reads those instead of the assets; a path not listed is a
// missing table.
class ShopFixture : public rulestest::ProfileFixture {
 protected:
  ShopFixture() { MakeShop(); }

  Game::IAPManager& MakeShop() {
    shop = std::make_unique<Game::IAPManager>(*profile, events, ads, store, screens,
                                              [this] { return webOffset; });
    if (!tables.empty())
      shop->SetTableReader([this](std::string_view path) {
        auto it = tables.find(std::string(path));
        if (it == tables.end())
          return engine::Result<std::string>::Fail(fmt::format("{} not found", path));
        return engine::Result<std::string>(it->second);
      });
    return *shop;
  }
  // The shop after a crash: the profile read afresh from the file, a new shop over it.
  Game::IAPManager& Restart() {
    shop.reset();
    Reopen();
    store = ScriptedStore();
    return MakeShop();
  }

  std::map<std::string, std::string> tables;
  double webOffset = 0;
  testing_support::ScriptedGameplayEvents events;
  testing_support::ScriptedAdPlacements ads;
  ScriptedStore store;
  ScriptedShopScreens screens;
  std::unique_ptr<Game::IAPManager> shop;
};

}  // namespace shoptest
