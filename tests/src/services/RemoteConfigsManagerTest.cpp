/*
 * Drives the remote configuration manager through Initialize, Run and the service's answers, and
 * checks what it stores, applies, logs and schedules. A test builds the manager with Make, opens a
 * call on the scripted service, answers it, and then uses Step, because an answer takes effect
 * only once the main thread has run. The first run goes through registered defaults, while a later
 * run is recognised by a flag in the preferences. The service, the app host and the preferences
 * outlive a single manager, so tests that loop over rows and count calls reset the counters before
 * the next Make.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/src/services/RemoteConfigsManagerFixture.h"

namespace services_test {
namespace {

using sdk::FetchFailureReason;
using sdk::LastFetchStatus;
using Status = Velmoth::GameOps::RemoteConfigsManager::RemoteConfigsStatus;

// Spelled out rather than taken from the manager's constant, so a change of the stored key makes
// the tests that write or read it here fail.
constexpr const char* kKey = "REMOTE_CONFIGS_EXISTED";

using RemoteConfigsManagerTest = RemoteConfigsManagerFixture;

TEST_F(RemoteConfigsManagerTest, FirstRunRegistersTheDefaultsThenTellsTheHostOnceOnTheMainThread) {
  engine::LogCapture log;
  Make();
  EXPECT_FALSE(manager->IsRemoteConfigsExisted());
  const Velmoth::GameOps::RemoteConfigDefaults defaults = {
      {"banner_ad_id", std::string("ca-app-pub-3940256099942544/6300978111")},
      {"padding_banner_x_value", int64_t{0}},
      {"use_adaptive_banner", true}};
  manager->Initialize(defaults);
  // Registration happens inside Initialize without a Step, but the manager counts as initialized
  // only after the service has answered.
  ASSERT_EQ(service.RegisteredDefaults.size(), 1u);
  EXPECT_EQ(service.RegisteredDefaults[0], defaults);
  EXPECT_TRUE(
      log.Contains("[RemoteConfigs] No remote configs existed - Let apply default configs!"));
  EXPECT_FALSE(manager->IsInitialized());

  // The service answers on a thread of its own; nothing changes until the main thread runs.
  service.OffThread = true;
  // AnswerDefaults joins its thread, so the completion has already run when it returns. The
  // unchanged state below therefore shows that the completion only queued its work.
  ASSERT_TRUE(service.AnswerDefaults());
  EXPECT_FALSE(manager->IsInitialized());
  EXPECT_EQ(app.AppliedCount, 0);
  Step();
  EXPECT_TRUE(manager->IsInitialized());
  EXPECT_EQ(app.AppliedCount, 1);
  EXPECT_EQ(app.AppliedOffMainThread, 0);

  // A repeated Initialize on an initialized manager neither registers the defaults again nor
  // applies anything; both counts stay at 1.
  manager->Initialize(defaults);
  Steps(3);
  EXPECT_EQ(service.RegisteredDefaults.size(), 1u);
  EXPECT_EQ(app.AppliedCount, 1);
}

TEST_F(RemoteConfigsManagerTest, ALaterRunAppliesTheStoredValuesAtOnceWithoutDefaults) {
  struct Row {
    const char* name;
    bool firebaseReady;
    int expectedApplied;
  };
  const Row rows[] = {{"Firebase ready", true, 1}, {"Firebase not ready", false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The flag has to be in the preferences before Make, since it decides whether this manager
    // takes the later-run path.
    prefs->SetInt(kKey, 1);
    app.FirebaseReady = row.firebaseReady;
    app.AppliedCount = 0;
    service.RegisteredDefaults.clear();
    engine::LogCapture log;
    Make();
    EXPECT_TRUE(manager->IsRemoteConfigsExisted());
    manager->Initialize({{"use_adaptive_banner", true}});
    // No service answer and no Step is needed here: with the flag stored, Initialize finishes
    // within the call, even when Firebase is not ready and nothing is applied.
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_TRUE(service.RegisteredDefaults.empty());
    EXPECT_EQ(app.AppliedCount, row.expectedApplied);
    EXPECT_TRUE(log.Contains("[RemoteConfigs] Activate last fetched configs!"));
    EXPECT_EQ(log.Contains("[RemoteConfigs] Apply last fetched remote configs!"),
              row.firebaseReady);
    // The check runs only from Initialize: Firebase becoming ready later changes nothing.
    app.FirebaseReady = true;
    Steps(5);
    EXPECT_EQ(app.AppliedCount, row.expectedApplied);
  }
}

TEST_F(RemoteConfigsManagerTest, ASuccessDuringARunIsStoredButNotAppliedUntilTheNextRun) {
  Make();
  InitializeFirstRun();
  ASSERT_EQ(app.AppliedCount, 1);
  const int64_t started = Now();
  manager->Run();
  // Run issues the first fetch before it returns, as no Step lies in between. The cache expiry is
  // handed to the service as the fetch's expiry.
  ASSERT_EQ(service.FetchExpiries, std::vector<uint64_t>{3600});
  EXPECT_EQ(manager->Status(), Status::Fetching);
  EXPECT_EQ(manager->LastFetchTimeStamp(), started);

  service.OffThread = true;
  ASSERT_TRUE(service.AnswerFetch(LastFetchStatus::Success, FetchFailureReason::Invalid, 5000));
  EXPECT_EQ(service.ActivateCalls, 0);  // not before the main thread has the answer
  Step();
  ASSERT_EQ(service.ActivateCalls, 1);
  ASSERT_TRUE(service.AnswerActivate(false));  // the outcome of activation is not looked at
  EXPECT_FALSE(manager->IsFirstFetchCompleted());
  // A success crosses to the main thread twice: one Step takes the fetch answer and starts the
  // activation, and this one takes the activation answer and completes the fetch.
  Step();
  EXPECT_TRUE(manager->IsFirstFetchCompleted());
  EXPECT_TRUE(manager->IsFirstFetchSuccessful());
  EXPECT_TRUE(manager->IsRemoteConfigsExisted());
  EXPECT_EQ(manager->Status(), Status::FetchedSuccess);
  // The success is stamped with the clock's time at this step, not with the fetch time of 5000
  // given to AnswerFetch.
  EXPECT_EQ(manager->LastSuccessfulFetchTimeStamp(), Now());
  EXPECT_EQ(app.AppliedCount, 1);
  // Saved at once: a store opened afresh on the file sees the flag.
  engine::Preferences reopened(prefs->File());
  EXPECT_EQ(reopened.GetInt(kKey, 0), 1);
}

TEST_F(RemoteConfigsManagerTest, AfterASuccessTheNextFetchWaitsTheCacheExpiry) {
  Make(3600, 60);
  InitializeFirstRun();
  manager->Run();
  ASSERT_TRUE(service.AnswerFetch(LastFetchStatus::Success));
  Step();
  ASSERT_TRUE(service.AnswerActivate());
  engine::LogCapture log;
  Step();
  const int64_t succeeded = Now();
  Step();
  EXPECT_TRUE(log.Contains("[RemoteConfigs] Waiting for cached expired: 3600s"));
  // 3590 s is still short of the 3600 s expiry, so there is no second fetch yet. Half-second steps
  // then approach the limit, which keeps the overshoot within the 1 s allowed below.
  Step(3590);
  EXPECT_EQ(service.FetchExpiries.size(), 1u);
  ASSERT_TRUE(StepUntil([&] { return service.FetchExpiries.size() == 2; }, 30, 0.5));
  EXPECT_GE(manager->LastFetchTimeStamp() - succeeded, 3600);
  EXPECT_LE(manager->LastFetchTimeStamp() - succeeded, 3601);
}

TEST_F(RemoteConfigsManagerTest, AFailedFetchWaitsTheRetryOrTheThrottleWait) {
  struct Row {
    const char* name;
    FetchFailureReason reason;
    int32_t retry;
    int64_t expectedWait;
    const char* logged;
  };
  // The two throttled rows together show that the wait is fixed: with a retry of 60 the smaller
  // value would give 60, and with 5000 the larger would give 5000, yet both expect 1800. Other
  // reasons use the retry as given, 60 or 45.
  const Row rows[] = {
      {"throttled", FetchFailureReason::Throttled, 60, 1800,
       "[RemoteConfigs] FetchRemoteConfigs failed with reason: Throttled"},
      {"throttled, whatever the retry", FetchFailureReason::Throttled, 5000, 1800,
       "[RemoteConfigs] FetchRemoteConfigs failed with reason: Throttled"},
      {"error", FetchFailureReason::Error, 60, 60,
       "[RemoteConfigs] FetchRemoteConfigs failed with reason: Error"},
      {"no reason given", FetchFailureReason::Invalid, 45, 45,
       "[RemoteConfigs] FetchRemoteConfigs failed with reason: Invalid"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    service.FetchExpiries.clear();
    Make(3600, row.retry);
    InitializeFirstRun();
    manager->Run();
    ASSERT_EQ(service.FetchExpiries.size(), 1u);
    engine::LogCapture log;
    ASSERT_TRUE(service.AnswerFetch(LastFetchStatus::Failure, row.reason));
    Step();
    const int64_t failed = Now();
    EXPECT_TRUE(log.Contains(row.logged));
    EXPECT_EQ(manager->Status(), Status::ShouldFetch);
    // This is a point in time, not a duration: the moment of the failure plus the wait.
    EXPECT_EQ(manager->ShouldWaitForNextFetchTime(), failed + row.expectedWait);
    EXPECT_TRUE(log.Contains(
        "[RemoteConfigs] Waiting for next fetch time: " + std::to_string(row.expectedWait) + "s"));
    // Stops about 2 s before the wait ends to show that the second fetch does not come early.
    StepUntil([&] { return Now() >= failed + row.expectedWait - 2; }, 10000);
    EXPECT_EQ(service.FetchExpiries.size(), 1u);
    ASSERT_TRUE(StepUntil([&] { return service.FetchExpiries.size() == 2; }, 10, 1.0));
    EXPECT_GE(manager->LastFetchTimeStamp() - failed, row.expectedWait);
    EXPECT_LE(manager->LastFetchTimeStamp() - failed, row.expectedWait + 1);
    // The manager goes first, so that the answer below cannot start another wait. The second fetch
    // must still be answered: the service answers the oldest open call first, and a leftover one
    // would take the next row's answer.
    manager.reset();
    service.AnswerFetch(LastFetchStatus::Failure);  // the open fetch, answered to no one
    Step();
  }
}

TEST_F(RemoteConfigsManagerTest, AFetchThatEndsPendingLeavesTheRoutineWaitingForGood) {
  Make();
  InitializeFirstRun();
  manager->Run();
  engine::LogCapture log;
  ASSERT_TRUE(service.AnswerFetch(LastFetchStatus::Pending));
  Step();
  EXPECT_TRUE(log.Contains("[RemoteConfigs] Fetch status: Pending (Invalid)"));
  Steps(200, 100.0);  // more than five hours
  // Pending is neither success nor failure, so no wait is set and no retry follows. The 200 steps
  // of 100 s make 20000 s, well past the 3600 s expiry and the 1800 s throttle wait.
  EXPECT_EQ(manager->Status(), Status::Fetching);
  EXPECT_EQ(service.FetchExpiries.size(), 1u);
  EXPECT_EQ(service.ActivateCalls, 0);
  EXPECT_FALSE(manager->IsFirstFetchCompleted());
}

TEST_F(RemoteConfigsManagerTest, EachRunAddsARoutineAndAfterAFailureEachFetches) {
  Make(3600, 60);
  InitializeFirstRun();
  manager->Run();
  manager->Run();
  EXPECT_EQ(app.RunningRoutines(), 2u);
  // The second routine found the first one's fetch running.
  ASSERT_EQ(service.FetchExpiries.size(), 1u);
  ASSERT_TRUE(service.AnswerFetch(LastFetchStatus::Failure, FetchFailureReason::Error));
  Step();
  const int64_t failed = Now();
  ASSERT_TRUE(StepUntil([&] { return service.FetchExpiries.size() > 1; }, 100));
  // Gives the other routine a further frame to issue its own fetch before the count is checked.
  Step();
  // One fetch from the first Run, plus one from each of the two routines once the 60 s retry wait
  // is over: 1 + 2 = 3.
  EXPECT_EQ(service.FetchExpiries.size(), 3u);
  EXPECT_LE(manager->LastFetchTimeStamp() - failed, 61);
}

TEST_F(RemoteConfigsManagerTest, AnAnswerAfterTheManagerDiedIsDropped) {
  Make();
  manager->Initialize({});
  manager->Run();
  EXPECT_EQ(app.RunningRoutines(), 1u);
  // Both the defaults and the fetch are still open here. Destroying the manager ends its routine,
  // but the service keeps the two completions and can still call them, which is why the answers
  // below return true.
  manager.reset();
  EXPECT_EQ(app.RunningRoutines(), 0u);
  service.OffThread = true;
  EXPECT_TRUE(service.AnswerDefaults());
  EXPECT_TRUE(service.AnswerFetch(LastFetchStatus::Success));
  Steps(3);
  EXPECT_EQ(app.AppliedCount, 0);
  EXPECT_EQ(service.ActivateCalls, 0);
}

TEST_F(RemoteConfigsManagerTest, AStoredFlagThatIsNoIntegerIsLoggedAndTakenAsAFirstRun) {
  struct Row {
    const char* name;
    std::function<void(engine::Preferences&)> store;
    bool existed;
    bool warned;
  };
  // The kind of the stored value decides the warning, and its sign decides the flag: a text "1" or
  // a float 1.0 is not converted, while among integers only those above zero count, so 2 is true
  // and -4 is silently false. Each row overwrites the previous row's value under the same key.
  const Row rows[] = {
      {"a text", [](engine::Preferences& p) { p.SetString(kKey, "1"); }, false, true},
      {"a float", [](engine::Preferences& p) { p.SetFloat(kKey, 1.0f); }, false, true},
      {"a negative integer", [](engine::Preferences& p) { p.SetInt(kKey, -4); }, false, false},
      {"zero", [](engine::Preferences& p) { p.SetInt(kKey, 0); }, false, false},
      {"two", [](engine::Preferences& p) { p.SetInt(kKey, 2); }, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.store(*prefs);
    engine::LogCapture log;
    Make();
    EXPECT_EQ(manager->IsRemoteConfigsExisted(), row.existed);
    EXPECT_EQ(log.Contains("REMOTE_CONFIGS_EXISTED holds no integer; taken as 0"), row.warned);
  }
}

TEST_F(RemoteConfigsManagerTest, NegativeDurationsAreLoggedAndTakenAsZero) {
  engine::LogCapture log;
  Make(-5, -1);
  EXPECT_TRUE(log.Contains("[RemoteConfigs] cache expiry of -5s is negative; 0 is used"));
  EXPECT_TRUE(log.Contains("[RemoteConfigs] retry wait of -1s is negative; 0 is used"));
  InitializeFirstRun();
  manager->Run();
  // The service takes an unsigned expiry, so a plain conversion of -5 would arrive as
  // 18446744073709551611 instead of 0.
  EXPECT_EQ(service.FetchExpiries, std::vector<uint64_t>{0});
}

}  // namespace
}  // namespace services_test
