#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Game {

// A product as the store knows it.
struct StoreProductInfo {
  std::string Id;
  std::string LocalizedPriceString;
  bool AvailableToPurchase = false;
};

// A paid purchase as the store reports it.
struct StorePurchase {
  std::string ProductId;
  std::string TransactionId;
  std::string Receipt;
};

// The store's notices to the shop. Every call comes on the main thread.
class IStoreEvents {
 public:
  virtual ~IStoreEvents() = default;
  virtual void OnStoreInitialized() = 0;
  virtual void OnStoreInitializeFailed(const std::string& reason, const std::string& message) = 0;
  // The purchase stays unfinished (reported again at the next start) until the shop calls
  // ConfirmPendingPurchase with its transaction id.
  virtual void OnPurchaseSucceeded(const StorePurchase& purchase) = 0;
  virtual void OnPurchaseFailed(const std::string& productId, const std::string& reason) = 0;
  // The payment waits on the player; a report may follow much later, or never.
  virtual void OnPurchaseDeferred(const std::string& productId) = 0;
};

// The platform store as the shop uses it: consumable products by identifier, purchases and
// their completion. The game flow hands the shop one over the store stand-in; tests script
// it. Main thread only.
class IStore {
 public:
  virtual ~IStore() = default;
  // Registers the products and starts the store; `events` must outlive the store's use.
  virtual void Initialize(const std::vector<std::string>& productIds, IStoreEvents* events) = 0;
  virtual std::optional<StoreProductInfo> Product(std::string_view productId) const = 0;
  virtual void InitiatePurchase(std::string_view productId) = 0;
  // Tells the store the purchase was delivered: it is not reported again.
  virtual void ConfirmPendingPurchase(std::string_view transactionId) = 0;
  // `events` (given to Initialize) hears nothing more, notices on their way included: its
  // owner is going while the store stays.
  virtual void Detach(IStoreEvents* events) = 0;
};

}  // namespace Game
