/*
 * Collects callbacks under a mutex and runs them in posting order on the thread that calls Drain.
 */
#include "engine/core/MainThreadQueue.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(_mutex);
  _items.push_back(std::move(work));
}

size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(_mutex);
    // Work runs after the lock is released, so an item can call Post without deadlocking.
    batch.swap(_items);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error("main-thread work failed: {}", e.what());
    } catch (...) {
      Log::Error("main-thread work failed with an unknown exception");
    }
  }
  // Items that threw are counted too.
  return batch.size();
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(_mutex);
  return _items.size();
}

}  // namespace engine
