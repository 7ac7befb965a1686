#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sdk/store/PlatformStore.h"
#include "src/shop/IAPManager.h"
#include "src/shop/PlatformStoreBridge.h"
#include "tests/src/flow/rules/ProfileFixture.h"
#include "tests/src/shop/ScriptedShopScreens.h"
#include "tests/src/shop/ShopTables.h"
#include "tests/support/ScriptedAdPlacements.h"
#include "tests/support/ScriptedGameplayEvents.h"

namespace shoptest {
namespace {

using namespace std::chrono_literals;
using Game::ResourceID;

// Thrown where the process dies: nothing after that point runs.
struct ProcessKilled {};

// Passes everything to the real store, except that when armed the process dies at the next
// answer: just before the store hears it (between a grant and its answer), or just after.
class KillingStore : public Game::IStore {
 public:
  explicit KillingStore(Game::IStore& inner) : _inner(inner) {}
  bool killAtNextConfirm = false;
  // Whether the answer that dies still reaches the store.
  bool answerReaches = false;
  bool killed = false;

  void Initialize(const std::vector<std::string>& ids, Game::IStoreEvents* events) override {
    _inner.Initialize(ids, events);
  }
  std::optional<Game::StoreProductInfo> Product(std::string_view id) const override {
    return _inner.Product(id);
  }
  void InitiatePurchase(std::string_view id) override { _inner.InitiatePurchase(id); }
  void ConfirmPendingPurchase(std::string_view id) override {
    if (killed) return;
    if (killAtNextConfirm) {
      killed = true;
      if (answerReaches) _inner.ConfirmPendingPurchase(id);
      throw ProcessKilled{};
    }
    _inner.ConfirmPendingPurchase(id);
  }
  void Detach(Game::IStoreEvents* events) override { _inner.Detach(events); }

 private:
  Game::IStore& _inner;
};

// The shop over the real store stand-in and its main-thread hand-off, run after run over the
// same data folder and preferences file, as a player's device would.
class PurchaseStormTest : public rulestest::ProfileFixture {
 protected:
  ~PurchaseStormTest() override { Stop(); }

  void StartRun() {
    platform = std::make_unique<sdk::PlatformStore>(
        sdk::SdkSettings(nlohmann::json{
            {"seed", 11}, {"platform_store", {{"latency_ms", 0}, {"deferred_ms", -1}}}}),
        sdkLog, folder / "store");
    bridge =
        std::make_unique<Game::PlatformStoreBridge>(*platform, [this](std::function<void()> f) {
          std::lock_guard lock(queueMutex);
          mainQueue.push_back(std::move(f));
        });
    killing = std::make_unique<KillingStore>(*bridge);
    shop = std::make_unique<Game::IAPManager>(*profile, events, ads, *killing, screens,
                                              [] { return 0.0; });
    shop->SetTableReader([](std::string_view path) {
      return engine::Result<std::string>(TestTables().at(std::string(path)));
    });
    shop->LoadIAPs();
    Settle();
  }
  // Runs the store's worker and the main-thread queue until both are quiet, or the process
  // "dies".
  void Settle() {
    for (;;) {
      ASSERT_TRUE(platform->Dispatcher().WaitIdle(5s));
      std::function<void()> next;
      {
        std::lock_guard lock(queueMutex);
        if (mainQueue.empty()) return;
        next = std::move(mainQueue.front());
        mainQueue.pop_front();
      }
      try {
        next();
      } catch (const ProcessKilled&) {
        return;
      }
    }
  }
  void Stop() {
    platform.reset();  // its worker's undone answers die with it
    {
      std::lock_guard lock(queueMutex);
      mainQueue.clear();  // so do notices not yet run on the main thread
    }
    shop.reset();
    killing.reset();
    bridge.reset();
  }
  // The process is killed: nothing more is saved; the next run reads the files.
  void Kill() {
    Stop();
    Reopen();
    StartRun();
  }

  sdk::SdkLog sdkLog;
  std::mutex queueMutex;
  std::deque<std::function<void()>> mainQueue;
  testing_support::ScriptedGameplayEvents events;
  testing_support::ScriptedAdPlacements ads;
  ScriptedShopScreens screens;
  std::unique_ptr<sdk::PlatformStore> platform;
  std::unique_ptr<Game::PlatformStoreBridge> bridge;
  std::unique_ptr<KillingStore> killing;
  std::unique_ptr<Game::IAPManager> shop;
};

TEST_F(PurchaseStormTest, EveryCompletedPurchaseIsGrantedExactlyOnce) {
  const std::vector<std::string> ids = {"test.coins", "test.offer", "test.pack", "test.piggy",
                                        "test.piggy_big"};
  // What each product grants: coins, hints, undos.
  const std::map<std::string, std::array<int, 3>> grants = {{"test.coins", {1000, 0, 0}},
                                                            {"test.offer", {3000, 0, 4}},
                                                            {"test.pack", {500, 2, 0}},
                                                            {"test.piggy", {1500, 0, 0}},
                                                            {"test.piggy_big", {6000, 0, 0}}};
  StartRun();
  std::mt19937 random(20261225);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  int kills = 0, killsAtAnswer = 0, purchases = 0, paidWhileClosed = 0;
  for (int step = 0; step < 400; ++step) {
    const std::string product = ids[pick(ids.size())];
    switch (pick(10)) {
      case 0:
      case 1:
      case 2: {  // a purchase, with a scripted outcome
        if (shop->IsPurchaseInProgress()) break;
        sdk::PurchaseScript script;
        script.Outcome = static_cast<sdk::PurchaseOutcome>(pick(5));
        script.Duplicates = static_cast<int>(pick(3));
        platform->ScriptPurchase(script);
        shop->BuyProduct(product, [](bool) {});
        ++purchases;
        break;
      }
      case 3: {  // a duplicate of some transaction
        auto record = platform->Transactions();
        if (!record.empty()) platform->ReportAgain(record[pick(record.size())].Id);
        break;
      }
      case 4:  // paid while the game was closed
        platform->CompleteWhileClosed(product);
        ++paidWhileClosed;
        break;
      case 5:  // the process dies at the next answer, before or after the store hears it
        killing->killAtNextConfirm = true;
        killing->answerReaches = pick(2) == 1;
        break;
      case 6:
        shop->Update(Game::IAPManager::kPurchaseWaitSeconds + 1);
        break;
      case 7:
        if (pick(2))
          platform->ApproveDeferred();
        else
          platform->ReleaseHeld();
        break;
      case 8:
        Kill();
        ++kills;
        break;
      default:
        break;
    }
    Settle();
    if (killing->killed) {
      Kill();
      ++killsAtAnswer;
    }
  }
  // Finally every payment goes through and the game runs to quiet.
  platform->ApproveDeferred();
  platform->ReleaseHeld();
  Settle();
  ASSERT_FALSE(killing->killed);
  Kill();

  const auto record = platform->Transactions();
  ASSERT_LT(record.size(), Game::PlayerProfile::kGrantedTransactionsKept);
  std::array<int, 3> expected{0, 0, 0};
  std::set<std::string> expectedIds;
  int expectedEvents = 0;
  for (const auto& t : record) {
    SCOPED_TRACE(t.Id);
    EXPECT_EQ(t.State, sdk::TransactionState::Finished);
    EXPECT_GE(t.Completions, 1);
    const auto& g = grants.at(t.ProductId);
    for (int i = 0; i < 3; ++i) expected[i] += g[i];
    expectedEvents += (g[0] > 0) + (g[1] > 0) + (g[2] > 0);
    expectedIds.insert(t.Id);
  }
  const auto granted = profile->GrantedTransactions();
  EXPECT_EQ(std::set<std::string>(granted.begin(), granted.end()), expectedIds);
  EXPECT_EQ(granted.size(), expectedIds.size()) << "an id granted twice";
  EXPECT_EQ(profile->Coin(), expected[0]);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Hint), 2 + expected[1]);
  EXPECT_EQ(profile->GetCountBooster(ResourceID::Undo), 4 + expected[2]);
  int grantEvents = 0;
  for (const auto& c : events.calls)
    if (c.find(", iap, ") != std::string::npos || c.find(", piggy_bank, ") != std::string::npos)
      ++grantEvents;
  EXPECT_EQ(grantEvents, expectedEvents);
  // The storm had every kind of weather.
  int duplicates = 0;
  for (const auto& t : record) duplicates += t.Reports > 1;
  EXPECT_GT(duplicates, 5);
  EXPECT_GT(killsAtAnswer, 5);
  EXPECT_GT(kills, 5);
  EXPECT_GT(purchases, 30);
  EXPECT_GT(paidWhileClosed, 5);
}

}  // namespace
}  // namespace shoptest
