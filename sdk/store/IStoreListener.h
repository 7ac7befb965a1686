#pragma once

#include <string>

#include "sdk/store/StoreTypes.h"

namespace sdk {

// The app's side of the platform store. Every call comes on the store's worker thread, one
// at a time; the app hands the work to its main thread.
class IStoreListener {
 public:
  virtual ~IStoreListener() = default;

  virtual void OnInitialized() = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason,
                                  const std::string& message) = 0;
  // A paid purchase. The answer Complete finishes it at once; Pending keeps it unfinished
  // (and re-delivered at every start) until ConfirmPendingPurchase.
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseReport& report) = 0;
  virtual void OnPurchaseFailed(const std::string& productId, PurchaseFailureReason reason) = 0;
  // The payment waits on the player (a cash payment, a parent's approval); the purchase is
  // reported by ProcessPurchase if and when it is paid.
  virtual void OnPurchaseDeferred(const std::string& productId) = 0;
};

}  // namespace sdk
