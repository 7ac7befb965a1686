/*
 * Runs posted tasks one at a time on a single thread, from a queue ordered by due time. Post adds
 * a task and wakes the worker; Run sleeps until the earliest task is due, runs it with the mutex
 * released and then signals WaitIdle if the queue is empty. Once the stopping flag is set it stays
 * set, so a dispatcher cannot be restarted.
 */
#include "sdk/common/SdkDispatcher.h"

#include <exception>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace sdk {

SdkDispatcher::SdkDispatcher(std::string name) : _name(std::move(name)) {
  _worker = std::thread([this] { Run(); });
}

SdkDispatcher::~SdkDispatcher() {
  Shutdown();
}

bool SdkDispatcher::Post(std::function<void()> task, std::chrono::milliseconds delay) {
  if (!task) return false;
  {
    std::lock_guard lock(_mutex);
    if (_stopping) return false;
    _tasks.emplace(std::make_pair(Clock::now() + delay, ++_posted), std::move(task));
  }
  _wake.notify_one();
  return true;
}

bool SdkDispatcher::WaitIdle(std::chrono::milliseconds timeout) {
  VELMOTH_ASSERT(!IsWorkerThread(), "the worker cannot wait for itself");
  std::unique_lock lock(_mutex);
  // Stopping also ends the wait with true, so a waiter is not held until its timeout by a
  // shutdown.
  return _idle.wait_for(lock, timeout, [&] { return _stopping || (_tasks.empty() && !_running); });
}

size_t SdkDispatcher::Pending() const {
  std::lock_guard lock(_mutex);
  return _tasks.size();
}

void SdkDispatcher::Shutdown() {
  VELMOTH_ASSERT(!IsWorkerThread(), "a dispatcher cannot be shut down from its own worker");
  decltype(_tasks) dropped;
  {
    std::lock_guard lock(_mutex);
    if (_stopping && !_worker.joinable()) return;
    _stopping = true;
    // Destroyed off the lock: a capture's destructor may call Post.
    dropped.swap(_tasks);
  }
  _wake.notify_all();
  _idle.notify_all();
  if (_worker.joinable()) _worker.join();
  if (!dropped.empty())
    engine::Log::Info("{}: {} pending callbacks dropped at shutdown", _name, dropped.size());
}

void SdkDispatcher::Run() {
  std::unique_lock lock(_mutex);
  while (!_stopping) {
    if (_tasks.empty()) {
      _wake.wait(lock, [&] { return _stopping || !_tasks.empty(); });
      continue;
    }
    auto first = _tasks.begin();
    const Clock::time_point due = first->first.first;
    if (Clock::now() < due) {
      // Wakes early for a task posted with an earlier due time, or for shutdown.
      _wake.wait_until(lock, due);
      // Back to the top, since the wake may mean an earlier task: with the first due in 500 ms,
      // one posted for 100 ms must run before it.
      continue;
    }
    std::function<void()> task = std::move(first->second);
    _tasks.erase(first);
    // Set before the unlock, because the task has left the queue and an empty queue alone would
    // look idle to WaitIdle.
    _running = true;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& e) {
      engine::Log::Error("{}: a callback threw: {}", _name, e.what());
    } catch (...) {
      engine::Log::Error("{}: a callback threw", _name);
    }
    // The task's captures die here, off the lock, before the worker counts as idle.
    task = nullptr;
    lock.lock();
    _running = false;
    if (_tasks.empty()) _idle.notify_all();
  }
}

}  // namespace sdk
