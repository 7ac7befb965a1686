/*
 * Runs PlatformStore through initialisation, purchases, restarts and the purchase dialog. Start
 * builds a store over the test's folder and registers a listener; a test then scripts an outcome,
 * initiates a purchase and calls Idle, since the listener is answered on another thread. Results
 * are read from the listener's notices, the store's transaction record and the SDK log. The record
 * lives in the folder, so calling Start again plays the next run of the same installation.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/store/IStoreDialog.h"
#include "sdk/store/IStoreListener.h"
#include "sdk/store/PlatformStore.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using sdk::PlatformStore;
using sdk::PurchaseOutcome;
using sdk::TransactionState;

// Records every notice with the thread it came on; answers reports as told.
class RecordingListener : public sdk::IStoreListener {
 public:
  // Read on the store's thread without a lock, so it is set before Initialize or while the store
  // is idle.
  sdk::PurchaseProcessingResult answer = sdk::PurchaseProcessingResult::Complete;

  void OnInitialized() override { Add("initialized"); }
  void OnInitializeFailed(sdk::InitializationFailureReason reason,
                          const std::string& message) override {
    Add("init_failed:" + std::string(ToString(reason)));
    EXPECT_FALSE(message.empty());
  }
  sdk::PurchaseProcessingResult ProcessPurchase(const sdk::PurchaseReport& report) override {
    Add("report:" + report.ProductId + ":" + report.TransactionId);
    // The receipt has to carry the id of the transaction it belongs to.
    EXPECT_NE(report.Receipt.find(report.TransactionId), std::string::npos);
    return answer;
  }
  void OnPurchaseFailed(const std::string& productId, sdk::PurchaseFailureReason reason) override {
    Add("failed:" + productId + ":" + std::string(ToString(reason)));
  }
  void OnPurchaseDeferred(const std::string& productId) override { Add("deferred:" + productId); }

  // Returns a copy made under the lock, so the test can go through it while the store's thread may
  // still add to the original.
  std::vector<std::string> Notices() {
    std::lock_guard lock(_mutex);
    return _notices;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(_mutex);
    return _threads;
  }

 private:
  // Both lists grow under one lock, so entry i of the threads belongs to entry i of the notices.
  void Add(std::string notice) {
    std::lock_guard lock(_mutex);
    _notices.push_back(std::move(notice));
    _threads.push_back(std::this_thread::get_id());
  }
  std::mutex _mutex;
  std::vector<std::string> _notices;
  std::vector<std::thread::id> _threads;
};

// A dialog that keeps the request and lets the test press a button.
class HeldDialog : public sdk::IStoreDialog {
 public:
  void ShowPurchaseDialog(const sdk::StoreDialogRequest& request,
                          std::function<void(bool)> answer) override {
    shown.push_back(request);
    pending = std::move(answer);
  }
  // The answer is taken out and pending cleared before the call, so a dialog opened from within
  // the answer can store its own callback without losing it. Needs an open dialog: calling an
  // empty function throws std::bad_function_call.
  void Press(bool buy) {
    auto a = std::move(pending);
    pending = nullptr;
    a(buy);
  }
  std::vector<sdk::StoreDialogRequest> shown;
  std::function<void(bool)> pending;
};

// Holds one store at a time over a folder of its own. Folder and log stay for the whole test,
// while store and listener are replaced by each Start.
class PlatformStoreTest : public ::testing::Test {
 protected:
  PlatformStoreTest() {
    static int counter = 0;
    folder = std::filesystem::temp_directory_path() /
             ("velmoth_store_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~PlatformStoreTest() override {
    // The store goes before its folder is removed and before the listener it was given is
    // destroyed.
    store.reset();
    std::filesystem::remove_all(folder);
  }

  // A store over the folder (as a fresh run), initialised with two products.
  PlatformStore& Start(json section = json::object(), sdk::PurchaseProcessingResult answer =
                                                          sdk::PurchaseProcessingResult::Complete) {
    // The old store holds a plain pointer to the old listener, so it must be gone before the
    // listener is replaced below.
    store.reset();
    // Latency and products are set here over whatever the caller passed; other keys, such as init
    // or deferred_ms, go through unchanged.
    section["latency_ms"] = 1;
    section["products"] = {{"coins_small", {{"price", "1,99 €"}, {"title", "Small coins"}}},
                           {"coins_gone", {{"available", false}}}};
    store = std::make_unique<PlatformStore>(sdk::SdkSettings(json{{"platform_store", section}}),
                                            log, folder);
    listener = std::make_unique<RecordingListener>();
    listener->answer = answer;
    // Registers three ids though only two are configured above: "coins_plain" is left to the
    // store's defaults.
    store->Initialize({"coins_small", "coins_gone", "coins_plain"}, listener.get());
    Idle();
    return *store;
  }
  // Waits for the store's queued work. ASSERT_TRUE leaves only this function, so after a timeout
  // the caller still goes on, with the failure recorded.
  void Idle() { ASSERT_TRUE(store->Dispatcher().WaitIdle(5s)); }

  std::filesystem::path folder;
  sdk::SdkLog log;
  // Handed to the store as a plain pointer, so it has to outlive the store; being declared first,
  // it is also destroyed after it.
  std::unique_ptr<RecordingListener> listener;
  std::unique_ptr<PlatformStore> store;
};

TEST_F(PlatformStoreTest, InitialisesWithLocalisedPricesOrFailsWithItsReason) {
  // notices is the complete list expected. For "never" it is empty: the store becomes idle without
  // telling the listener anything.
  struct Row {
    const char* name;
    const char* init;
    std::vector<std::string> notices;
  };
  const Row rows[] = {
      {"ok", "ok", {"initialized"}},
      {"unavailable", "PurchasingUnavailable", {"init_failed:PurchasingUnavailable"}},
      {"app not known", "AppNotKnown", {"init_failed:AppNotKnown"}},
      {"no products", "NoProductsAvailable", {"init_failed:NoProductsAvailable"}},
      {"never", "never", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Start({{"init", row.init}});
    EXPECT_EQ(listener->Notices(), row.notices);
    // Notices must not come on the test's own thread. With "never" there are none and the loop
    // checks nothing.
    for (auto id : listener->Threads()) EXPECT_NE(id, std::this_thread::get_id());
    const bool ok = std::string(row.init) == "ok";
    EXPECT_EQ(store->IsInitialized(), ok);
    EXPECT_EQ(store->Product("coins_small").has_value(), ok);
    // After a failed start no product is known, so reading one below would access an empty
    // optional.
    if (!ok) continue;
    EXPECT_EQ(store->Product("coins_small")->LocalizedPriceString, "1,99 €");
    // The price a product gets when its settings name none.
    EXPECT_EQ(store->Product("coins_plain")->LocalizedPriceString, "$0.99");
    // An unavailable product is still known to the store, unlike an id that was not registered.
    EXPECT_FALSE(store->Product("coins_gone")->AvailableToPurchase);
    EXPECT_FALSE(store->Product("unregistered"));
    // One record for each registered id. The count holds because "ok" is the first row and the log
    // is shared by all of them.
    EXPECT_EQ(log.Recent("platform_store", "product").size(), 3u);
  }
}

TEST_F(PlatformStoreTest, ScriptedOutcomesReachTheListenerAndTheRecord) {
  // An empty notice means the listener hears nothing after "initialized"; an empty state means
  // that no transaction is left in the record.
  struct Row {
    const char* name;
    const char* product;
    sdk::PurchaseScript script;
    std::string notice;  // prefix of the only notice after initialised
    std::optional<TransactionState> state;
  };
  const Row rows[] = {
      {"success",
       "coins_small",
       {PurchaseOutcome::Success},
       "report:coins_small:GPA.",
       TransactionState::Finished},
      {"failure",
       "coins_small",
       {PurchaseOutcome::Failure, sdk::PurchaseFailureReason::SignatureInvalid},
       "failed:coins_small:SignatureInvalid",
       std::nullopt},
      {"cancel",
       "coins_small",
       {PurchaseOutcome::Cancel},
       "failed:coins_small:UserCancelled",
       std::nullopt},
      {"pending",
       "coins_small",
       {PurchaseOutcome::Pending},
       "deferred:coins_small",
       TransactionState::Deferred},
      {"no answer", "coins_small", {PurchaseOutcome::NoAnswer}, "", TransactionState::Held},
      {"unavailable product",
       "coins_gone",
       {PurchaseOutcome::Success},
       "failed:coins_gone:ProductUnavailable",
       std::nullopt},
      {"unknown product",
       "nothing",
       {PurchaseOutcome::Success},
       "failed:nothing:ProductUnavailable",
       std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The record survives a restart, so without this the previous row's transaction would be
    // counted again below.
    std::filesystem::remove_all(folder);
    // Keeps the pending purchase from being approved during the row, so it ends as Deferred. With
    // 5, as a later test sets, it would be reported and finished.
    Start({{"deferred_ms", -1}});
    // Applies to the purchase that follows. For a product that is unavailable or unknown the
    // scripted success does not count and the purchase fails.
    store->ScriptPurchase(row.script);
    store->InitiatePurchase(row.product);
    Idle();
    auto notices = listener->Notices();
    // notices[0] is always "initialized", so 2 means one notice for the purchase and 1 means none.
    ASSERT_EQ(notices.size(), row.notice.empty() ? 1u : 2u);
    if (!row.notice.empty()) {
      // Compares only the beginning, since the rest of a transaction id is not known in advance.
      EXPECT_EQ(notices[1].rfind(row.notice, 0), 0u) << notices[1];
    }
    auto record = store->Transactions();
    ASSERT_EQ(record.size(), row.state ? 1u : 0u);
    if (row.state) {
      EXPECT_EQ(record[0].State, *row.state);
    }
    // The log is not cleared between rows, so the expected count is the row's index plus one: 3 in
    // the third row. Failed purchases are recorded too.
    EXPECT_EQ(log.Recent("platform_store", "purchase").size(),
              static_cast<size_t>(&row - rows + 1));
  }
}

TEST_F(PlatformStoreTest, AnUnansweredPurchaseIsReportedAgainAtEveryStartUntilConfirmed) {
  Start();
  // A Pending answer leaves the transaction open, which is what makes the store report it again at
  // the next start.
  listener->answer = sdk::PurchaseProcessingResult::Pending;
  store->InitiatePurchase("coins_small");
  Idle();
  const std::string id = store->Transactions().at(0).Id;
  // A kill before the answer: the next two runs see it again.
  for (int run = 0; run < 2; ++run) {
    Start({}, sdk::PurchaseProcessingResult::Pending);
    EXPECT_EQ(listener->Notices(),
              (std::vector<std::string>{"initialized", "report:coins_small:" + id}));
  }
  // Closes the transaction in the last of these runs, so the Start below brings no report.
  store->ConfirmPendingPurchase(id);
  Start();
  EXPECT_EQ(listener->Notices(), std::vector<std::string>{"initialized"});
  auto t = store->Transactions().at(0);
  EXPECT_EQ(t.State, TransactionState::Finished);
  // One report from the purchase itself and one from each of the two restarts; the single
  // completion comes from the confirmation.
  EXPECT_EQ(t.Reports, 3);
  EXPECT_EQ(t.Completions, 1);
}

TEST_F(PlatformStoreTest, PaidWhileClosedHeldDeferredAndDuplicatesAreReported) {
  Start();
  // Paid with no report to the listener yet; the next Start delivers it under the id returned
  // here.
  const std::string closed = store->CompleteWhileClosed("coins_plain");
  // Deferred purchases are now approved after 5 ms, so the one made below finishes within the
  // test.
  Start({{"deferred_ms", 5}});
  EXPECT_EQ(listener->Notices(),
            (std::vector<std::string>{"initialized", "report:coins_plain:" + closed}));
  store->ScriptPurchase({PurchaseOutcome::Pending});
  store->InitiatePurchase("coins_small");
  Idle();
  // The last value asks for two duplicates, so the listener sees the same transaction three times
  // and completes it each time.
  store->ScriptPurchase({PurchaseOutcome::Success, {}, 2});
  store->InitiatePurchase("coins_plain");
  Idle();
  // Stays held, without any notice, until ReleaseHeld lets it go on.
  store->ScriptPurchase({PurchaseOutcome::NoAnswer});
  store->InitiatePurchase("coins_small");
  Idle();
  store->ReleaseHeld();
  Idle();
  auto record = store->Transactions();
  // In order of creation: paid while closed, deferred, duplicated, held. The indexes below rely on
  // this.
  ASSERT_EQ(record.size(), 4u);
  EXPECT_EQ(record[1].ProductId, "coins_small");  // the deferred one, approved after 5 ms
  EXPECT_EQ(record[1].Reports, 1);
  EXPECT_EQ(record[2].Reports, 3);  // one report and two duplicates
  EXPECT_EQ(record[2].Completions, 3);
  EXPECT_EQ(record[3].Reports, 1);  // held, then released
  for (const auto& t : record) EXPECT_EQ(t.State, TransactionState::Finished) << t.Id;
  for (auto id : listener->Threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(PlatformStoreTest, TheDialogShowsProductAndPriceAndItsButtonsDecide) {
  HeldDialog dialog;
  Start();
  store->SetDialog(&dialog);
  store->InitiatePurchase("coins_small");
  // There is no Idle before this check: the request must have reached the dialog by the time
  // InitiatePurchase returns.
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_EQ(dialog.shown[0].Title, "Small coins");
  EXPECT_EQ(dialog.shown[0].Price, "1,99 €");
  // A second purchase while the dialog is up is refused, the first goes on.
  store->InitiatePurchase("coins_plain");
  // Lets the refusal arrive before a button is pressed, which fixes the order of the notices
  // checked below.
  Idle();
  dialog.Press(false);
  Idle();
  store->InitiatePurchase("coins_small");
  dialog.Press(true);
  Idle();
  auto notices = listener->Notices();
  // "initialized", the refusal of the second purchase, the cancelled first one and the report of
  // the last one.
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[1], "failed:coins_plain:ExistingPurchasePending");
  EXPECT_EQ(notices[2], "failed:coins_small:UserCancelled");
  EXPECT_EQ(notices[3].rfind("report:coins_small:", 0), 0u);
  // Only the two button presses count; the refused purchase got no answer from the dialog.
  EXPECT_EQ(log.Recent("platform_store", "dialog_answer").size(), 2u);
}

TEST_F(PlatformStoreTest, ADialogAnsweredAfterTheStoreIsGoneAnswersNobody) {
  // The window's dialog may go after the store (at the end of a run): its answer then
  // must not reach into the store's freed state (the sanitizers see that).
  HeldDialog dialog;
  Start();
  store->SetDialog(&dialog);
  store->InitiatePurchase("coins_small");
  ASSERT_EQ(dialog.shown.size(), 1u);
  // The dialog still holds the answer callback of a store that no longer exists, and the next line
  // calls it.
  store.reset();
  dialog.Press(false);
  // The listener belongs to the fixture and outlives the store, so its notices can still be read.
  // The last one must not be a failure, which is what pressing cancel would bring with a live
  // store.
  EXPECT_TRUE(listener->Notices().empty() || listener->Notices().back().rfind("failed:", 0) != 0)
      << "nothing was answered for the purchase the store left open";
}

}  // namespace
}  // namespace sdk_test
