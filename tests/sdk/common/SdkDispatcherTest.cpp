/*
 * Exercises the dispatcher's task queue and the seeded random source. The dispatcher tests post
 * closures from the test thread, then either wait for the worker to go idle or end the dispatcher,
 * and look at what ran, in which order and on which thread. Ending it has two sides: a running
 * task finishes, while one that is not yet due is dropped and its captures are freed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/common/SdkDispatcher.h"
#include "sdk/common/SdkRandom.h"

namespace sdk_test {
namespace {

using namespace std::chrono_literals;

TEST(SdkDispatcherTest, RunsTasksOnItsWorkerByDueTimeThenByPosting) {
  sdk::SdkDispatcher dispatcher("test");
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  auto task = [&](int n) {
    return [&, n] {
      std::lock_guard lock(mutex);
      order.push_back(n);
      threads.push_back(std::this_thread::get_id());
    };
  };
  // Posted as 3, 1, 2, 4 but expected as 1, 2, 3, 4: the two undelayed tasks go first in posting
  // order, then those due at 400 ms and 800 ms.
  ASSERT_TRUE(dispatcher.Post(task(3), 400ms));
  ASSERT_TRUE(dispatcher.Post(task(1)));
  ASSERT_TRUE(dispatcher.Post(task(2)));
  ASSERT_TRUE(dispatcher.Post(task(4), 800ms));
  ASSERT_TRUE(dispatcher.WaitIdle(5s));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(SdkDispatcherTest, ATaskThatThrowsIsLoggedAndTheNextOneRuns) {
  engine::LogCapture log;
  std::atomic<bool> ran{false};
  {
    sdk::SdkDispatcher dispatcher("test");
    dispatcher.Post([] { throw std::runtime_error("boom"); });
    dispatcher.Post([&] { ran = true; });
    ASSERT_TRUE(dispatcher.WaitIdle(5s));
  }
  EXPECT_TRUE(ran);
  EXPECT_TRUE(log.Contains("test: a callback threw: boom"));
}

TEST(SdkDispatcherTest, ShutdownDropsWhatIsNotDueWithoutWaitingForIt) {
  std::atomic<bool> ran{false};
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  sdk::SdkDispatcher dispatcher("test");
  // The dropped task's captures die in Shutdown; one of them posts again while they do.
  struct PostsOnDeath {
    explicit PostsOnDeath(sdk::SdkDispatcher* d) : d(d) {}
    sdk::SdkDispatcher* d;
    ~PostsOnDeath() {
      // This runs inside Shutdown, so Post must already refuse here. A Shutdown that destroyed
      // tasks while holding a non-recursive lock that Post needs would hang.
      EXPECT_FALSE(d->Post([] {}));
    }
  };
  auto poster = std::make_shared<PostsOnDeath>(&dispatcher);
  // Moving both pointers leaves the closure as their last owner, so dropping the task expires
  // watch and runs the poster's destructor.
  dispatcher.Post([&ran, alive = std::move(alive), poster = std::move(poster)] { ran = true; },
                  std::chrono::hours(1));
  const auto start = std::chrono::steady_clock::now();
  dispatcher.Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(dispatcher.Post([] {}));
  dispatcher.Shutdown();  // a second time is harmless
}

TEST(SdkDispatcherTest, ShutdownLetsTheRunningTaskFinish) {
  std::atomic<bool> started{false}, finished{false};
  {
    sdk::SdkDispatcher dispatcher("test");
    dispatcher.Post([&] {
      // The test waits for this flag before leaving the block; otherwise the destructor could drop
      // the task before it began.
      started = true;
      std::this_thread::sleep_for(100ms);
      finished = true;
    });
    while (!started) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(finished);
}

TEST(SdkRandomTest, TheSameSeedAndNameGiveTheSameDraws) {
  auto draws = [](uint32_t seed, const char* name) {
    sdk::SdkRandom random(seed, name);
    std::vector<int64_t> out;
    for (int i = 0; i < 32; ++i) out.push_back(random.Between(0, 1000000));
    return out;
  };
  EXPECT_EQ(draws(7, "ads"), draws(7, "ads"));
  // With 32 draws out of about a million values, two different streams practically cannot match by
  // chance.
  EXPECT_NE(draws(7, "ads"), draws(8, "ads"));
  EXPECT_NE(draws(7, "ads"), draws(7, "store"));
  sdk::SdkRandom random(1, "x");
  EXPECT_FALSE(random.Chance(0));
  EXPECT_TRUE(random.Chance(1));
  EXPECT_EQ(random.Between(5, 5), 5);
}

}  // namespace
}  // namespace sdk_test
