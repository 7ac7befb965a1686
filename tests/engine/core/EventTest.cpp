/*
 * Tests listener events, their thread-safe variant and the queue that carries work to a draining
 * thread. A common rule runs through them: changes made while an Invoke or Drain is running take
 * effect in the next one.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"

namespace engine {
namespace {

TEST(EventTest, ListenersRunInSubscriptionOrderAndChangesDuringInvokeApplyNextTime) {
  Event<int> event;
  std::vector<int> calls;
  // Declared before the first listener, which captures it by reference; the real id arrives only
  // after that listener is subscribed.
  ListenerId second = 0;
  event.Subscribe([&](int v) {
    calls.push_back(1 * 100 + v);
    event.Unsubscribe(second);                                  // removed for the next Invoke only
    event.Subscribe([&](int w) { calls.push_back(300 + w); });  // added for the next Invoke
  });
  second = event.Subscribe([&](int v) { calls.push_back(200 + v); });

  event.Invoke(1);
  EXPECT_EQ(calls, (std::vector<int>{101, 201}));
  calls.clear();
  event.Invoke(2);
  // The first listener adds another one each time; the second is gone.
  EXPECT_EQ(calls, (std::vector<int>{102, 302}));
}

TEST(EventTest, EmptyListenerIsRefusedAndUnknownIdIsHarmless) {
  Event<> event;
  // A refused listener gets id 0 and is not counted.
  EXPECT_EQ(event.Subscribe(nullptr), 0u);
  event.Unsubscribe(42);
  EXPECT_EQ(event.Count(), 0u);
  event.Invoke();
}

// Many threads subscribe and unsubscribe while the main thread invokes: no listener is
// lost and none survives its unsubscription.
TEST(EventTest, ConcurrentEventKeepsEveryChangeUnderContention) {
  ConcurrentEvent<> event;
  std::atomic<int> hits{0};
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  std::atomic<bool> stop{false};
  std::thread invoker([&] {
    while (!stop) event.Invoke();
  });
  std::vector<std::thread> threads;
  // Sized before the threads start, so it never reallocates, and each thread appends only to its
  // own entry.
  std::vector<std::vector<ListenerId>> kept(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        ListenerId id = event.Subscribe([&] { hits++; });
        if (i % 2 == 0)
          event.Unsubscribe(id);
        else
          kept[t].push_back(id);
      }
    });
  }
  // The subscribers finish first, so the invoker competes with them throughout. It is joined
  // before the count is reset, or a late Invoke could add hits.
  for (auto& th : threads) th.join();
  stop = true;
  invoker.join();
  // Odd rounds keep their listener: 8 * 200 / 2 = 800.
  EXPECT_EQ(event.Count(), static_cast<size_t>(kThreads * kPerThread / 2));
  hits = 0;
  event.Invoke();
  EXPECT_EQ(hits.load(), kThreads * kPerThread / 2);
}

TEST(MainThreadQueueTest, WorkPostedWhileDrainingWaitsForTheNextDrainAndFailuresStayLocal) {
  MainThreadQueue queue;
  std::vector<int> ran;
  queue.Post([&] {
    ran.push_back(1);
    queue.Post([&] { ran.push_back(3); });
  });
  queue.Post([] { throw std::runtime_error("boom"); });
  queue.Post([&] { ran.push_back(2); });

  // The job that throws counts as run and does not stop the one after it. The job posted meanwhile
  // is left pending.
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.Pending(), 1u);
  queue.Drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueueTest, PostsFromWorkersAllArrive) {
  MainThreadQueue queue;
  // A plain int is enough: workers only post the increments, and Drain runs them after all workers
  // are joined.
  int total = 0;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 500; ++i) queue.Post([&] { ++total; });
    });
  for (auto& w : workers) w.join();
  queue.Drain();
  EXPECT_EQ(total, 2000);
}

}  // namespace
}  // namespace engine
