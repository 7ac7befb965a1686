#pragma once

#include <string>
#include <string_view>

namespace sdk {

// Why the store could not start, as the platform store names it.
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
// Why a purchase did not go through.
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
// The app's answer to a purchase report: Complete tells the store the consumable was
// delivered; Pending keeps it unfinished until ConfirmPendingPurchase.
enum class PurchaseProcessingResult { Complete, Pending };

std::string_view ToString(InitializationFailureReason reason);
std::string_view ToString(PurchaseFailureReason reason);

// One product as the store knows it once initialised.
struct StoreProduct {
  std::string Id;
  std::string Title;
  // The price in the player's currency, as the store writes it ("$1.99", "1,99 €").
  std::string LocalizedPriceString;
  bool AvailableToPurchase = true;
  // The transaction of the product's latest purchase this run ("" when none).
  std::string TransactionId;
};

// A purchase the store reports as paid.
struct PurchaseReport {
  std::string ProductId;
  std::string TransactionId;
  // The store's receipt, JSON text.
  std::string Receipt;
};

}  // namespace sdk
