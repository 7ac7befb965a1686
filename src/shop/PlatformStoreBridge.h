#pragma once

#include <functional>
#include <memory>

#include "sdk/store/IStoreListener.h"
#include "src/shop/IStore.h"

namespace sdk {
class PlatformStore;
}

namespace Game {

// The shop's store over the platform store stand-in. The stand-in calls back on its worker
// thread; every notice is handed to the main thread through `runOnMainThread` (the host's
// RunOnMainThread) and reaches the shop there. Reports are answered Pending: the shop
// confirms each purchase only after its grant is saved. Notices still queued when the bridge
// is destroyed are dropped. Made and destroyed on the main thread. The stand-in calls the
// bridge from its worker until the stand-in is destroyed, so the owner destroys the stand-in
// first (its worker is joined), then the bridge.
class PlatformStoreBridge : public IStore, private sdk::IStoreListener {
 public:
  using MainThreadRunner = std::function<void(std::function<void()>)>;

  PlatformStoreBridge(sdk::PlatformStore& store, MainThreadRunner runOnMainThread);
  ~PlatformStoreBridge() override;
  PlatformStoreBridge(const PlatformStoreBridge&) = delete;
  PlatformStoreBridge& operator=(const PlatformStoreBridge&) = delete;

  void Initialize(const std::vector<std::string>& productIds, IStoreEvents* events) override;
  std::optional<StoreProductInfo> Product(std::string_view productId) const override;
  void InitiatePurchase(std::string_view productId) override;
  void ConfirmPendingPurchase(std::string_view transactionId) override;
  void Detach(IStoreEvents* events) override;

 private:
  // The events' target as the queued notices see it: cleared when the bridge dies.
  struct Target {
    IStoreEvents* Events = nullptr;
  };

  void OnInitialized() override;
  void OnInitializeFailed(sdk::InitializationFailureReason reason,
                          const std::string& message) override;
  sdk::PurchaseProcessingResult ProcessPurchase(const sdk::PurchaseReport& report) override;
  void OnPurchaseFailed(const std::string& productId, sdk::PurchaseFailureReason reason) override;
  void OnPurchaseDeferred(const std::string& productId) override;
  void Post(std::function<void(IStoreEvents&)> call);

  sdk::PlatformStore& _store;
  MainThreadRunner _runOnMainThread;
  std::shared_ptr<Target> _target = std::make_shared<Target>();
};

}  // namespace Game
