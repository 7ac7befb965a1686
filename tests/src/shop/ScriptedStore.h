#pragma once

#include <fmt/format.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/shop/IStore.h"

namespace shoptest {

// IStore as a test scripts it: `products` is what the store knows once initialised; the
// test raises the store's notices itself (Ready, Report, ...). `calls` records every call.
class ScriptedStore : public Game::IStore {
 public:
  std::map<std::string, Game::StoreProductInfo, std::less<>> products;
  std::vector<std::string> calls;
  std::vector<std::string> confirmed;
  Game::IStoreEvents* events = nullptr;
  bool ready = false;

  void Initialize(const std::vector<std::string>& productIds,
                  Game::IStoreEvents* listener) override {
    calls.push_back(fmt::format("Initialize({})", fmt::join(productIds, ",")));
    events = listener;
  }
  std::optional<Game::StoreProductInfo> Product(std::string_view id) const override {
    if (!ready) return std::nullopt;
    auto it = products.find(id);
    if (it == products.end()) return std::nullopt;
    return it->second;
  }
  void InitiatePurchase(std::string_view id) override {
    calls.push_back(fmt::format("InitiatePurchase({})", id));
  }
  void ConfirmPendingPurchase(std::string_view transactionId) override {
    if (confirmHook) confirmHook(transactionId);
    confirmed.emplace_back(transactionId);
  }
  void Detach(Game::IStoreEvents* listener) override {
    if (events == listener) events = nullptr;
  }
  // Runs as each answer arrives, before it is recorded: to look at what was saved by then.
  std::function<void(std::string_view)> confirmHook;

  // Every registered id a product at `price` (a localised text), and the store ready.
  void Ready(const std::vector<std::string>& ids, std::string_view price = "") {
    for (const auto& id : ids) products[id] = {id, std::string(price), true};
    ready = true;
    events->OnStoreInitialized();
  }
  void Report(std::string productId, std::string transactionId) {
    events->OnPurchaseSucceeded({std::move(productId), std::move(transactionId), "{}"});
  }
};

}  // namespace shoptest
