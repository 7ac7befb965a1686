/*
 * Connects the shop to the platform SDK's store. The shop's calls go straight through to the SDK,
 * while the SDK's callbacks are copied into closures and posted to the main thread, where they
 * reach the receiver given to Initialize. That receiver sits in a shared target which queued
 * closures hold weakly, so notices still waiting when the bridge or the shop goes away are
 * dropped.
 */
#include "src/shop/PlatformStoreBridge.h"

#include <string>

#include "sdk/store/PlatformStore.h"

namespace Game {

PlatformStoreBridge::PlatformStoreBridge(sdk::PlatformStore& store,
                                         MainThreadRunner runOnMainThread)
    : _store(store), _runOnMainThread(std::move(runOnMainThread)) {}

PlatformStoreBridge::~PlatformStoreBridge() {
  _target->Events = nullptr;
}

void PlatformStoreBridge::Initialize(const std::vector<std::string>& productIds,
                                     IStoreEvents* events) {
  // Set before the store starts, so a notice raised while Initialize is still running finds its
  // receiver.
  _target->Events = events;
  _store.Initialize(productIds, this);
}

std::optional<StoreProductInfo> PlatformStoreBridge::Product(std::string_view productId) const {
  auto p = _store.Product(productId);
  if (!p) return std::nullopt;
  return StoreProductInfo{p->Id, p->LocalizedPriceString, p->AvailableToPurchase};
}

void PlatformStoreBridge::InitiatePurchase(std::string_view productId) {
  _store.InitiatePurchase(productId);
}

void PlatformStoreBridge::ConfirmPendingPurchase(std::string_view transactionId) {
  _store.ConfirmPendingPurchase(transactionId);
}

// Only the current receiver can detach itself; a call with another pointer leaves the present one
// connected.
void PlatformStoreBridge::Detach(IStoreEvents* events) {
  // Queued notices read the target when they run, so they find it cleared.
  if (_target->Events == events) _target->Events = nullptr;
}

void PlatformStoreBridge::Post(std::function<void(IStoreEvents&)> call) {
  // The weak target is read on the main thread only, where the bridge dies too.
  std::weak_ptr<Target> target = _target;
  _runOnMainThread([target, call = std::move(call)] {
    // The lock fails once the bridge is gone, and Events is null after a Detach; either way the
    // notice is dropped.
    if (auto t = target.lock(); t && t->Events) call(*t->Events);
  });
}

void PlatformStoreBridge::OnInitialized() {
  Post([](IStoreEvents& e) { e.OnStoreInitialized(); });
}

void PlatformStoreBridge::OnInitializeFailed(sdk::InitializationFailureReason reason,
                                             const std::string& message) {
  Post([reason = std::string(ToString(reason)), message](IStoreEvents& e) {
    e.OnStoreInitializeFailed(reason, message);
  });
}

sdk::PurchaseProcessingResult PlatformStoreBridge::ProcessPurchase(
    const sdk::PurchaseReport& report) {
  Post([purchase = StorePurchase{report.ProductId, report.TransactionId, report.Receipt}](
           IStoreEvents& e) { e.OnPurchaseSucceeded(purchase); });
  // The notice is only queued here and nothing is granted yet, so the purchase must stay open.
  // ConfirmPendingPurchase finishes it later; reporting it complete now would lose it if the game
  // were killed before the grant.
  return sdk::PurchaseProcessingResult::Pending;
}

void PlatformStoreBridge::OnPurchaseFailed(const std::string& productId,
                                           sdk::PurchaseFailureReason reason) {
  Post([productId, reason = std::string(ToString(reason))](IStoreEvents& e) {
    e.OnPurchaseFailed(productId, reason);
  });
}

void PlatformStoreBridge::OnPurchaseDeferred(const std::string& productId) {
  Post([productId](IStoreEvents& e) { e.OnPurchaseDeferred(productId); });
}

}  // namespace Game
