/*
 * Plays the part of a platform store for the app. A purchase is checked, optionally confirmed in a
 * dialog, given an outcome from a script or the settings, and answered to the listener from the
 * dispatcher's worker after a latency. Transactions begin as Unfinished, Held or Deferred, pass
 * through Unfinished when reported, and become Finished when the app completes them; each change
 * of state is saved, so unfinished ones are reported again after a restart. Initialize must
 * succeed before purchases are accepted. One mutex guards the state, and it is released before the
 * listener or the dialog is called.
 */
#include "sdk/store/PlatformStore.h"

#include <fmt/format.h>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "sdk/common/SdkStateFile.h"
#include "sdk/store/IStoreDialog.h"
#include "sdk/store/IStoreListener.h"

namespace sdk {

using json = nlohmann::json;

namespace {

// The constructor matches the configured failure_reason against the printed names of these
// entries, so a reason absent from the list cannot be chosen in the settings.
constexpr PurchaseFailureReason kFailureReasons[] = {
    PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
    PurchaseFailureReason::ProductUnavailable,    PurchaseFailureReason::SignatureInvalid,
    PurchaseFailureReason::UserCancelled,         PurchaseFailureReason::PaymentDeclined,
    PurchaseFailureReason::DuplicateTransaction,  PurchaseFailureReason::Unknown};
// LoadLocked finds a saved state by comparing its word with the printed name of each entry; a
// state absent here would make its transactions fail to load.
constexpr TransactionState kStates[] = {TransactionState::Deferred, TransactionState::Held,
                                        TransactionState::Unfinished, TransactionState::Finished};

// The inverse of ToString for outcomes, with exact, case-sensitive matches; note that "none"
// stands for NoAnswer. An unknown name gives nullopt, and the caller decides on the fallback.
std::optional<PurchaseOutcome> OutcomeFromName(std::string_view name) {
  if (name == "success") return PurchaseOutcome::Success;
  if (name == "failure") return PurchaseOutcome::Failure;
  if (name == "cancel") return PurchaseOutcome::Cancel;
  if (name == "pending") return PurchaseOutcome::Pending;
  if (name == "none") return PurchaseOutcome::NoAnswer;
  return std::nullopt;
}

// Shared by the log and the saved file. The state is written as its word rather than its number,
// so reordering the enumerators leaves saved files readable.
json TransactionJson(const StoreTransaction& t) {
  return {{"id", t.Id},
          {"product", t.ProductId},
          {"state", ToString(t.State)},
          {"reports", t.Reports},
          {"completions", t.Completions}};
}

}  // namespace

std::string_view ToString(PurchaseOutcome outcome) {
  switch (outcome) {
    case PurchaseOutcome::Success:
      return "success";
    case PurchaseOutcome::Failure:
      return "failure";
    case PurchaseOutcome::Cancel:
      return "cancel";
    case PurchaseOutcome::Pending:
      return "pending";
    case PurchaseOutcome::NoAnswer:
      return "none";
  }
  return "unknown";
}

// These words are stored in the transactions file, so changing one makes LoadLocked leave out
// entries saved with the old word.
std::string_view ToString(TransactionState state) {
  switch (state) {
    case TransactionState::Deferred:
      return "deferred";
    case TransactionState::Held:
      return "held";
    case TransactionState::Unfinished:
      return "unfinished";
    case TransactionState::Finished:
      return "finished";
  }
  return "unknown";
}

// Settles each setting once, replacing unknown names with a fallback and a warning, so that later
// code compares known values only. Saved transactions are loaded last, after _persist is decided.
PlatformStore::PlatformStore(const SdkSettings& settings, SdkLog& log,
                             std::filesystem::path dataFolder)
    : _log(log), _dataFolder(std::move(dataFolder)), _random(settings.Seed(), kSdkName) {
  SdkSection s = settings.Section(kSdkName);
  _initMode = s.Text("init", "ok");
  if (_initMode != "ok" && _initMode != "never" && _initMode != "PurchasingUnavailable" &&
      _initMode != "NoProductsAvailable" && _initMode != "AppNotKnown") {
    engine::Log::Warning(
        "sdk settings: platform_store.init \"{}\" is not ok, never, PurchasingUnavailable, "
        "NoProductsAvailable or AppNotKnown; ok is used",
        _initMode);
    _initMode = "ok";
  }
  _latencyMs = s.Integer("latency_ms", 50, 0, 10 * 60 * 1000);
  _defaultPrice = s.Text("default_price", "$0.99");
  const std::string purchase = s.Text("purchase", "success");
  if (auto outcome = OutcomeFromName(purchase))
    _configured.Outcome = *outcome;
  else
    engine::Log::Warning(
        "sdk settings: platform_store.purchase \"{}\" is not success, failure, cancel, pending "
        "or none; success is used",
        purchase);
  const std::string reason = s.Text("failure_reason", "PaymentDeclined");
  auto found = std::find_if(std::begin(kFailureReasons), std::end(kFailureReasons),
                            [&](PurchaseFailureReason r) { return ToString(r) == reason; });
  if (found != std::end(kFailureReasons))
    _configured.Reason = *found;
  else
    engine::Log::Warning(
        "sdk settings: platform_store.failure_reason \"{}\" is unknown; "
        "PaymentDeclined is used",
        reason);
  _duplicateChance = s.Number("duplicate_chance", 0, 0, 1);
  // A negative value turns automatic approval off: Resolve posts ApproveDeferred just for 0 and
  // above, so a pending purchase stays Deferred until ApproveDeferred is called some other way.
  _deferredMs = s.Integer("deferred_ms", 3000, -1, 24 * 60 * 60 * 1000);
  // With an empty folder the file name alone would be a path relative to the working directory, so
  // persistence is switched off instead.
  _persist = s.Flag("persist", true) && !_dataFolder.empty();
  const json& products = s.Raw("products");
  if (products.is_object()) {
    for (const auto& [id, p] : products.items()) {
      if (!p.is_object()) {
        engine::Log::Warning("sdk settings: platform_store.products.{} is not an object; left out",
                             id);
        continue;
      }
      // Each field falls back by itself when it is missing or of the wrong type: the price to
      // default_price and the title to the product id.
      Catalogue c;
      c.Price = p.contains("price") && p["price"].is_string() ? p["price"].get<std::string>()
                                                              : _defaultPrice;
      c.Title = p.contains("title") && p["title"].is_string() ? p["title"].get<std::string>() : id;
      // Only an explicit boolean false makes a product unavailable; a missing value or another
      // type counts as available.
      c.Available =
          !p.contains("available") || !p["available"].is_boolean() || p["available"].get<bool>();
      _catalogue.emplace_back(id, std::move(c));
    }
  }
  std::lock_guard lock(_mutex);
  LoadLocked();
  _log.Write(kSdkName, "created", {{"transactions", _transactions.size()}});
}

// Queued tasks capture this and use the members, so the worker has to stop before any member is
// destroyed.
PlatformStore::~PlatformStore() {
  _dispatcher.Shutdown();
}

// Accepts one start at a time and does the work on the worker. A failed start clears
// _initializing, so the app may call again; after a success, further calls are logged and ignored.
void PlatformStore::Initialize(std::vector<std::string> productIds, IStoreListener* listener) {
  {
    std::lock_guard lock(_mutex);
    _log.Write(kSdkName, "initialize", {{"products", productIds}});
    if (_initialized || _initializing) {
      _log.Write(kSdkName, "initialize_ignored", {{"why", "already initialised"}});
      return;
    }
    _initializing = true;
    _listener = listener;
  }
  // _initializing stays set here, so in this mode later calls are ignored too and the listener
  // hears nothing. _initMode is read without the lock because it does not change after
  // construction.
  if (_initMode == "never") return;
  _dispatcher.Post(
      [this, ids = std::move(productIds)] {
        IStoreListener* listener = nullptr;
        std::optional<InitializationFailureReason> failure;
        // A configured failure takes precedence; an empty product list fails even when the mode is
        // ok.
        if (_initMode == "PurchasingUnavailable")
          failure = InitializationFailureReason::PurchasingUnavailable;
        else if (_initMode == "AppNotKnown")
          failure = InitializationFailureReason::AppNotKnown;
        else if (_initMode == "NoProductsAvailable" || ids.empty())
          failure = InitializationFailureReason::NoProductsAvailable;
        // Ids are gathered under the lock and delivered after it is released, because Deliver
        // locks the mutex itself.
        std::vector<std::string> redeliver;
        {
          std::lock_guard lock(_mutex);
          listener = _listener;
          _initializing = false;
          if (!failure) {
            _initialized = true;
            _products.clear();
            for (const std::string& id : ids) {
              // Defaults for a product the catalogue does not list: its id as the title, the
              // default price, available, no transaction yet.
              StoreProduct p{id, id, _defaultPrice, true, ""};
              auto c = std::find_if(_catalogue.begin(), _catalogue.end(),
                                    [&](const auto& e) { return e.first == id; });
              if (c != _catalogue.end()) {
                p.Title = c->second.Title;
                p.LocalizedPriceString = c->second.Price;
                p.AvailableToPurchase = c->second.Available;
              }
              _log.Write(kSdkName, "product",
                         {{"id", p.Id},
                          {"title", p.Title},
                          {"price", p.LocalizedPriceString},
                          {"available", p.AvailableToPurchase}});
              _products.push_back(std::move(p));
            }
            // Picks up what the app has not completed, including Held purchases it was never told
            // about. Deferred ones still wait for approval and Finished ones are done, so both are
            // passed over.
            for (StoreTransaction& t : _transactions)
              if (t.State == TransactionState::Held || t.State == TransactionState::Unfinished) {
                t.State = TransactionState::Unfinished;
                redeliver.push_back(t.Id);
              }
            SaveLocked();
          }
        }
        if (failure) {
          const std::string message = fmt::format("the store cannot start: {}", ToString(*failure));
          _log.Write(kSdkName, "initialize_failed",
                     {{"reason", ToString(*failure)}, {"message", message}});
          if (listener) listener->OnInitializeFailed(*failure, message);
          return;
        }
        _log.Write(kSdkName, "initialized", {{"redelivered", redeliver}});
        // The listener hears of the start before any old purchase, so it can be ready for
        // ProcessPurchase. Deliver is called directly since this already runs on the worker, after
        // the latency.
        if (listener) listener->OnInitialized();
        for (const std::string& id : redeliver) Deliver(id);
      },
      std::chrono::milliseconds(_latencyMs));
}

bool PlatformStore::IsInitialized() const {
  std::lock_guard lock(_mutex);
  return _initialized;
}

// Searches the products built by a successful Initialize, so nothing is found before that. The
// result is a copy and does not follow later changes such as a new TransactionId.
std::optional<StoreProduct> PlatformStore::Product(std::string_view productId) const {
  std::lock_guard lock(_mutex);
  for (const StoreProduct& p : _products)
    if (p.Id == productId) return p;
  return std::nullopt;
}

std::vector<StoreProduct> PlatformStore::Products() const {
  std::lock_guard lock(_mutex);
  return _products;
}

// Adds to the catalogue, which Initialize reads when it builds the products, so a listing has to
// be added before that to have an effect.
void PlatformStore::AddListing(std::string productId, std::string title, std::string price) {
  std::lock_guard lock(_mutex);
  auto known = std::find_if(_catalogue.begin(), _catalogue.end(),
                            [&](const auto& e) { return e.first == productId; });
  // An entry from the settings, or an earlier listing, wins over this one.
  if (known != _catalogue.end()) return;
  Catalogue c;
  c.Title = std::move(title);
  // An empty price means the configured default price.
  c.Price = price.empty() ? _defaultPrice : std::move(price);
  _catalogue.emplace_back(std::move(productId), std::move(c));
}

// Null goes back to answering without a dialog: InitiatePurchase then resolves the purchase at
// once.
void PlatformStore::SetDialog(IStoreDialog* dialog) {
  std::lock_guard lock(_mutex);
  _dialog = dialog;
}

// Refusals are tested in order: store not started, dialog already open, product unknown or
// unavailable. A refused purchase returns before NextScriptLocked, so it does not use up a queued
// script.
void PlatformStore::InitiatePurchase(std::string_view productIdView) {
  // The text is copied because the tasks and the dialog's answer can run after the caller's view
  // has gone.
  const std::string productId(productIdView);
  IStoreDialog* dialog = nullptr;
  std::optional<StoreProduct> product;
  {
    std::lock_guard lock(_mutex);
    _log.Write(kSdkName, "purchase", {{"product", productId}});
    std::optional<PurchaseFailureReason> refused;
    if (!_initialized) {
      refused = PurchaseFailureReason::PurchasingUnavailable;
    } else if (_dialogOpen) {
      refused = PurchaseFailureReason::ExistingPurchasePending;
    } else {
      // The product is copied out so its title and price can be used after the lock is released.
      for (const StoreProduct& p : _products)
        if (p.Id == productId) product = p;
      if (!product || !product->AvailableToPurchase)
        refused = PurchaseFailureReason::ProductUnavailable;
    }
    if (refused) {
      // Can be called with the lock held, since PostFailure takes it only later, inside the task
      // on the worker.
      PostFailure(productId, *refused);
      return;
    }
    dialog = _dialog;
    // Set under the same lock as the test above, so two threads cannot both open a dialog.
    if (dialog) _dialogOpen = true;
  }
  if (!dialog) {
    // The inner function holds the lock just while it picks the script; it is free again when
    // Resolve, which locks for itself, begins.
    Resolve(productId, [&] {
      std::lock_guard lock(_mutex);
      return NextScriptLocked();
    }());
    return;
  }
  _log.Write(kSdkName, "dialog_shown",
             {{"product", productId}, {"price", product->LocalizedPriceString}});
  // Called without the lock because the dialog may answer before this call returns, and the answer
  // takes the lock.
  dialog->ShowPurchaseDialog(
      {productId, product->Title, product->LocalizedPriceString},
      [this, alive = std::weak_ptr<bool>(_alive), productId](bool buy) {
        // A dialog that outlives the store (its window goes after it) answers nobody.
        if (alive.expired()) return;
        PurchaseScript script;
        {
          std::lock_guard lock(_mutex);
          if (!_dialogOpen) return;  // answered once already
          // Cleared before Resolve, so the next purchase can begin without waiting for this one to
          // be reported.
          _dialogOpen = false;
          _log.Write(kSdkName, "dialog_answer", {{"product", productId}, {"buy", buy}});
          // Taken even when the player declines, so each dialog uses one script. With Failure and
          // Success queued, cancelling the first purchase still gives the second one Success.
          script = NextScriptLocked();
        }
        if (!buy) script = {PurchaseOutcome::Cancel};
        Resolve(productId, script);
      });
}

// Queued scripts come first, in the order added, and are used exactly as given. With none queued
// the configured outcome applies, and a random duplicate is possible for Success only.
PurchaseScript PlatformStore::NextScriptLocked() {
  if (_scripts.empty()) {
    PurchaseScript s = _configured;
    // The outcome is tested first, so the random generator is not advanced for purchases that
    // cannot be duplicated.
    if (s.Outcome == PurchaseOutcome::Success && _random.Chance(_duplicateChance)) s.Duplicates = 1;
    return s;
  }
  PurchaseScript s = _scripts.front();
  _scripts.pop_front();
  return s;
}

// Turns an outcome into transactions and posted answers. Call it without the mutex, since several
// branches lock it.
void PlatformStore::Resolve(const std::string& productId, PurchaseScript script) {
  _log.Write(kSdkName, "purchase_outcome",
             {{"product", productId},
              {"outcome", ToString(script.Outcome)},
              {"reason", ToString(script.Reason)},
              {"duplicates", script.Duplicates}});
  switch (script.Outcome) {
    case PurchaseOutcome::Failure:
      PostFailure(productId, script.Reason);
      return;
    case PurchaseOutcome::Cancel:
      PostFailure(productId, PurchaseFailureReason::UserCancelled);
      return;
    case PurchaseOutcome::Success: {
      std::string id;
      {
        std::lock_guard lock(_mutex);
        id = NewTransactionLocked(productId, TransactionState::Unfinished);
      }
      // Counts the original report as well: Duplicates 0 posts one report and 2 posts three, all
      // with the same transaction id.
      for (int i = 0; i <= script.Duplicates; ++i) PostReport(id);
      return;
    }
    // The purchase is recorded but the listener is told nothing; it hears of it through
    // ReleaseHeld or at the next successful Initialize.
    case PurchaseOutcome::NoAnswer: {
      std::lock_guard lock(_mutex);
      NewTransactionLocked(productId, TransactionState::Held);
      return;
    }
    case PurchaseOutcome::Pending: {
      {
        std::lock_guard lock(_mutex);
        NewTransactionLocked(productId, TransactionState::Deferred);
      }
      _dispatcher.Post(
          [this, productId] {
            IStoreListener* listener = nullptr;
            {
              std::lock_guard lock(_mutex);
              listener = _listener;
            }
            _log.Write(kSdkName, "deferred", {{"product", productId}});
            if (listener) listener->OnPurchaseDeferred(productId);
          },
          std::chrono::milliseconds(_latencyMs));
      // Adding the latency places approval no earlier than the deferred notice. With a latency of
      // 50 and a deferral of 3000, the notice is due at 50 ms, approval at 3050 ms and the
      // purchase report a further 50 ms later.
      if (_deferredMs >= 0)
        _dispatcher.Post([this] { ApproveDeferred(); },
                         std::chrono::milliseconds(_latencyMs + _deferredMs));
      return;
    }
  }
}

// Records and saves the transaction before anything is reported, so a purchase is not forgotten if
// the run ends during the latency.
std::string PlatformStore::NewTransactionLocked(const std::string& productId,
                                                TransactionState state) {
  StoreTransaction t;
  // The counter goes up with each transaction and keeps ids apart even if the random part repeats:
  // 4821 and 7 give "GPA.4821-000007". Counters beyond six digits print in full.
  t.Id = fmt::format("GPA.{:04}-{:06}", _random.Between(1000, 9999), _nextTransaction++);
  t.ProductId = productId;
  t.State = state;
  _transactions.push_back(t);
  _log.Write(kSdkName, "transaction", TransactionJson(t));
  // The product remembers its newest transaction. Before Initialize there are no products, and
  // this changes nothing.
  for (StoreProduct& p : _products)
    if (p.Id == productId) p.TransactionId = t.Id;
  SaveLocked();
  return t.Id;
}

// The pointer goes straight into the vector, so it is good only while the lock is held and no
// transaction is added. Null means the id is unknown.
StoreTransaction* PlatformStore::FindLocked(std::string_view transactionId) {
  for (StoreTransaction& t : _transactions)
    if (t.Id == transactionId) return &t;
  return nullptr;
}

// Passes the id rather than the transaction, so Deliver sees the state as it is when the latency
// has passed.
void PlatformStore::PostReport(const std::string& transactionId) {
  _dispatcher.Post([this, transactionId] { Deliver(transactionId); },
                   std::chrono::milliseconds(_latencyMs));
}

void PlatformStore::PostFailure(const std::string& productId, PurchaseFailureReason reason) {
  _dispatcher.Post(
      [this, productId, reason] {
        // Looked up when the task runs rather than when it is posted, so the failure goes to the
        // listener set by then.
        IStoreListener* listener = nullptr;
        {
          std::lock_guard lock(_mutex);
          listener = _listener;
        }
        _log.Write(kSdkName, "purchase_failed",
                   {{"product", productId}, {"reason", ToString(reason)}});
        if (listener) listener->OnPurchaseFailed(productId, reason);
      },
      std::chrono::milliseconds(_latencyMs));
}

// Reports one transaction to the listener on the worker, in three steps: update and save under the
// lock, call the listener without it, then lock again to record the answer. An unknown id is
// ignored.
void PlatformStore::Deliver(const std::string& transactionId) {
  PurchaseReport report;
  IStoreListener* listener = nullptr;
  {
    std::lock_guard lock(_mutex);
    StoreTransaction* t = FindLocked(transactionId);
    if (!t) return;
    // A Held transaction becomes Unfinished here. A Finished one stays so, which means a duplicate
    // report does not reopen it.
    if (t->State != TransactionState::Finished) t->State = TransactionState::Unfinished;
    ++t->Reports;
    report.ProductId = t->ProductId;
    report.TransactionId = t->Id;
    report.Receipt = json{{"Store", "GooglePlay"},
                          {"TransactionID", t->Id},
                          {"Payload", {{"productId", t->ProductId}}}}
                         .dump();
    listener = _listener;
    _log.Write(kSdkName, "report", TransactionJson(*t));
    // Saved before the listener is called, so if the run ends while the app handles the purchase,
    // the transaction is still Unfinished on disk and is reported again at the next start.
    SaveLocked();
  }
  if (!listener) return;
  // The lock is free during this call, so the listener may call back, for example with
  // ConfirmPendingPurchase.
  const PurchaseProcessingResult answer = listener->ProcessPurchase(report);
  std::lock_guard lock(_mutex);
  _log.Write(kSdkName, "answer",
             {{"id", transactionId},
              {"result", answer == PurchaseProcessingResult::Complete ? "complete" : "pending"}});
  // Looked up afresh, because the earlier pointer may have gone stale if a transaction was added
  // while the lock was free. Any answer but Complete leaves the state alone.
  if (answer == PurchaseProcessingResult::Complete)
    if (StoreTransaction* t = FindLocked(transactionId)) FinishLocked(*t, "answer");
}

void PlatformStore::ConfirmPendingPurchase(std::string_view transactionId) {
  std::lock_guard lock(_mutex);
  StoreTransaction* t = FindLocked(transactionId);
  if (!t) {
    _log.Write(kSdkName, "confirm_ignored", {{"id", transactionId}, {"why", "unknown"}});
    return;
  }
  FinishLocked(*t, "confirm");
}

// Both ways of completing end here, and each one is counted. A purchase reported twice and
// answered Complete both times ends with reports 2 and completions 2, which shows repeated
// handling in the log.
void PlatformStore::FinishLocked(StoreTransaction& t, std::string_view how) {
  ++t.Completions;
  t.State = TransactionState::Finished;
  _log.Write(kSdkName, "completed", {{"id", t.Id}, {"by", how}, {"completions", t.Completions}});
  SaveLocked();
}

void PlatformStore::ScriptPurchase(PurchaseScript script) {
  std::lock_guard lock(_mutex);
  _log.Write(kSdkName, "script",
             {{"outcome", ToString(script.Outcome)}, {"duplicates", script.Duplicates}});
  _scripts.push_back(script);
}

// Stands for a purchase paid while the app was not running. It is Held and nothing is posted, so
// it surfaces at the next successful Initialize or through ReleaseHeld; the product id is not
// checked against the products.
std::string PlatformStore::CompleteWhileClosed(std::string_view productId) {
  std::lock_guard lock(_mutex);
  _log.Write(kSdkName, "complete_while_closed", {{"product", productId}});
  return NewTransactionLocked(std::string(productId), TransactionState::Held);
}

// Works for Finished transactions too, so the app can be shown a purchase it has already
// completed.
void PlatformStore::ReportAgain(std::string_view transactionId) {
  {
    std::lock_guard lock(_mutex);
    if (!FindLocked(transactionId)) return;
    _log.Write(kSdkName, "report_again", {{"id", transactionId}});
  }
  PostReport(std::string(transactionId));
}

// Approves each Deferred transaction, not just the one whose timer fired. If A is deferred at 0 ms
// and B at 2000 ms, A's timer approves both, and B's later timer finds nothing left and returns.
void PlatformStore::ApproveDeferred() {
  std::vector<std::string> approved;
  {
    std::lock_guard lock(_mutex);
    for (StoreTransaction& t : _transactions)
      if (t.State == TransactionState::Deferred) {
        t.State = TransactionState::Unfinished;
        approved.push_back(t.Id);
      }
    if (approved.empty()) return;
    _log.Write(kSdkName, "deferred_approved", {{"ids", approved}});
    SaveLocked();
  }
  for (const std::string& id : approved) PostReport(id);
}

// Only collects the ids; the state stays Held until Deliver runs for each after the latency.
void PlatformStore::ReleaseHeld() {
  std::vector<std::string> held;
  {
    std::lock_guard lock(_mutex);
    for (StoreTransaction& t : _transactions)
      if (t.State == TransactionState::Held) held.push_back(t.Id);
  }
  for (const std::string& id : held) PostReport(id);
}

std::vector<StoreTransaction> PlatformStore::Transactions() const {
  std::lock_guard lock(_mutex);
  return _transactions;
}

// Restores the transactions and the id counter. Damage to the file as a whole moves it aside,
// while an entry that cannot be read is left out alone.
void PlatformStore::LoadLocked() {
  if (!_persist) return;
  const std::filesystem::path file = _dataFolder / kFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  auto damaged = [&](std::string_view why) {
    SdkStateFile::MoveAside(file, kSdkName, why, "no transactions kept");
  };
  auto text = engine::ReadTextFile(file, kMaxFileBytes);
  if (!text) {
    engine::Log::Error("platform_store: {}; no transactions kept", text.ErrorMessage());
    return;
  }
  if (engine::JsonNestingDepth(*text) > engine::MaxJsonDepth) return damaged("nests too deeply");
  json root = json::parse(*text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return damaged("is not a JSON object");
  // The parser stores non-negative integers as unsigned, so a negative or fractional value is
  // ignored and the counter keeps its initial value. A stored 0 is raised to 1.
  if (root.contains("next") && root["next"].is_number_unsigned())
    _nextTransaction = std::max<uint64_t>(1, root["next"].get<uint64_t>());
  const json& list = root.contains("transactions") ? root["transactions"] : json();
  if (!list.is_array()) return;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& t = list[i];
    auto text = [&](const char* key) { return t.contains(key) && t[key].is_string(); };
    // The counts are informative, so a missing or non-integer one reads as 0 instead of costing
    // the whole transaction.
    auto count = [&](const char* key) {
      return t.contains(key) && t[key].is_number_integer() ? t[key].get<int>() : 0;
    };
    std::optional<TransactionState> state;
    if (t.is_object() && text("state"))
      for (TransactionState s : kStates)
        if (ToString(s) == t["state"].get<std::string>()) state = s;
    // Id, product and a known state are all required, since a transaction cannot be reported or
    // completed without them.
    if (!t.is_object() || !text("id") || !text("product") || !state) {
      engine::Log::Warning("platform_store: {} transaction #{} does not parse; left out",
                           file.string(), i);
      continue;
    }
    _transactions.push_back({t["id"].get<std::string>(), t["product"].get<std::string>(), *state,
                             count("reports"), count("completions")});
  }
}

// Rewrites the counter and the full list each time, so after a failed write the next successful
// one brings the file up to date. Saving the counter keeps a restart from handing out old numbers.
void PlatformStore::SaveLocked() {
  if (!_persist) return;
  json list = json::array();
  for (const StoreTransaction& t : _transactions) list.push_back(TransactionJson(t));
  if (!SdkStateFile::Write(_dataFolder / kFileName,
                           {{"next", _nextTransaction}, {"transactions", list}}))
    engine::Log::Error("platform_store: {} could not be written",
                       (_dataFolder / kFileName).string());
}

}  // namespace sdk
