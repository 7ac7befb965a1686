#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkLog.h"
#include "sdk/common/SdkRandom.h"
#include "sdk/common/SdkSettings.h"
#include "sdk/store/StoreTypes.h"

namespace sdk {

class IStoreDialog;
class IStoreListener;

// How one purchase turns out once the player has pressed Buy (or no dialog is shown).
enum class PurchaseOutcome {
  Success,   // paid and reported
  Failure,   // refused with a reason
  Cancel,    // the player backed out
  Pending,   // deferred: reported once the payment is approved
  NoAnswer,  // paid, but no report this run (delivered at the next start, or ReleaseHeld)
};

// Where a transaction stands in the store's own record.
enum class TransactionState {
  Deferred,    // waits for the payment's approval
  Held,        // paid, not reported yet
  Unfinished,  // reported, not answered complete: reported again at every start
  Finished,    // answered complete: the consumable was delivered
};

std::string_view ToString(PurchaseOutcome outcome);
std::string_view ToString(TransactionState state);

// What a test scripts for the next purchase.
struct PurchaseScript {
  PurchaseOutcome Outcome = PurchaseOutcome::Success;
  PurchaseFailureReason Reason = PurchaseFailureReason::PaymentDeclined;
  // Extra reports of the same transaction after the first.
  int Duplicates = 0;
};

// One transaction in the store's record, with how often it was reported and answered.
struct StoreTransaction {
  std::string Id;
  std::string ProductId;
  TransactionState State = TransactionState::Held;
  int Reports = 0;
  // Answers Complete (from ProcessPurchase or ConfirmPendingPurchase) that finished it or
  // came after it was finished.
  int Completions = 0;
};

// Stand-in for the platform store's purchase service (Google Play Billing behind a
// purchasing module): consumable products with localised prices, initialisation, a
// confirmation dialog, purchases and their completion. Settings, section "platform_store":
//   "init"              "ok" | "PurchasingUnavailable" | "NoProductsAvailable" |
//                       "AppNotKnown" | "never" (no answer) ["ok"]
//   "latency_ms"        delay of every answer [50]
//   "products"          { id: {"price": text, "title": text, "available": bool} }; a product
//                       not listed is available at "default_price"
//   "default_price"     ["$0.99"]
//   "purchase"          outcome of a purchase nothing scripted: "success" | "failure" |
//                       "cancel" | "pending" | "none" ["success"]
//   "failure_reason"    reason of "failure", by name ["PaymentDeclined"]
//   "duplicate_chance"  chance that a report is sent twice [0]
//   "deferred_ms"       a deferred payment is approved after this long; -1 never [3000]
//   "persist"           keep transactions in the data folder across runs [true]
//
// With a dialog (SetDialog) a purchase first shows it; Cancel fails it as UserCancelled, Buy
// takes the scripted (or configured) outcome. A transaction is reported again at every
// start (Initialize) until it is answered complete, as the platform re-delivers
// unacknowledged purchases; CompleteWhileClosed records one "paid while the game was
// closed". Every callback runs on the store's worker thread (Dispatcher). Every product,
// purchase, report and answer is a record in the SDK log (sdk "platform_store").
//
// Persistence: `store_transactions.json` in the data folder, written whole after each
// change; a damaged file is moved aside and the record starts empty.
//
// Life cycle: made by the owner of the SDKs; destroying it drops answers not yet given (as a
// killed process does), and joins the worker. Calls from any thread but the worker's.
class PlatformStore {
 public:
  static constexpr const char* kSdkName = "platform_store";
  static constexpr const char* kFileName = "store_transactions.json";
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  // `dataFolder` empty: nothing persists.
  PlatformStore(const SdkSettings& settings, SdkLog& log, std::filesystem::path dataFolder);
  ~PlatformStore();
  PlatformStore(const PlatformStore&) = delete;
  PlatformStore& operator=(const PlatformStore&) = delete;

  // Registers the consumables and starts the store; `listener` must outlive the store (or
  // the store be destroyed first). A second call while initialised is ignored.
  void Initialize(std::vector<std::string> productIds, IStoreListener* listener);
  bool IsInitialized() const;
  // The product once the store is initialised; none for an id not registered.
  std::optional<StoreProduct> Product(std::string_view productId) const;
  std::vector<StoreProduct> Products() const;
  // Starts a purchase: the dialog, if any, then the outcome. One at a time: a second while
  // the dialog is open fails as ExistingPurchasePending.
  void InitiatePurchase(std::string_view productId);
  // Answers a reported transaction complete.
  void ConfirmPendingPurchase(std::string_view transactionId);
  void SetDialog(IStoreDialog* dialog);
  // The product as the store's own listing has it (what the developer entered in the store's
  // console): its title and price, for a product the settings do not name (the settings
  // win). Before Initialize.
  void AddListing(std::string productId, std::string title, std::string price);

  // Scripting, for tests and tools.
  void ScriptPurchase(PurchaseScript script);
  // Records a transaction of `productId` paid while the game was not running; it is
  // reported at the next Initialize. Its id.
  std::string CompleteWhileClosed(std::string_view productId);
  // Reports a known transaction once more, whatever its state.
  void ReportAgain(std::string_view transactionId);
  // Approves every deferred payment: each is reported.
  void ApproveDeferred();
  // Reports every held transaction now.
  void ReleaseHeld();
  std::vector<StoreTransaction> Transactions() const;

  SdkDispatcher& Dispatcher() { return _dispatcher; }

 private:
  struct Catalogue {
    std::string Price, Title;
    bool Available = true;
  };

  void Resolve(const std::string& productId, PurchaseScript script);
  std::string NewTransactionLocked(const std::string& productId, TransactionState state);
  StoreTransaction* FindLocked(std::string_view transactionId);
  void PostReport(const std::string& transactionId);
  void PostFailure(const std::string& productId, PurchaseFailureReason reason);
  void Deliver(const std::string& transactionId);
  void FinishLocked(StoreTransaction& t, std::string_view how);
  PurchaseScript NextScriptLocked();
  void LoadLocked();
  void SaveLocked();

  SdkLog& _log;
  std::filesystem::path _dataFolder;
  SdkRandom _random;
  std::string _initMode = "ok";
  int64_t _latencyMs = 50;
  std::string _defaultPrice = "$0.99";
  PurchaseScript _configured;
  double _duplicateChance = 0;
  int64_t _deferredMs = 3000;
  bool _persist = true;
  std::vector<std::pair<std::string, Catalogue>> _catalogue;

  mutable std::mutex _mutex;
  IStoreListener* _listener = nullptr;
  IStoreDialog* _dialog = nullptr;
  bool _initializing = false;
  bool _initialized = false;
  bool _dialogOpen = false;
  std::vector<StoreProduct> _products;
  std::deque<PurchaseScript> _scripts;
  std::vector<StoreTransaction> _transactions;
  uint64_t _nextTransaction = 1;
  // Expires with the store: what a dialog answers after that is dropped. Main thread.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  // Last so it stops first: no task outlives the state it uses.
  SdkDispatcher _dispatcher{"platform_store"};
};

}  // namespace sdk
