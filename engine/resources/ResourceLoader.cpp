/*
 * Passes jobs through a locked deque to a lazily started worker thread and sends what they return
 * back through the world's main-thread queue. Jobs run with the mutex released, so Run does not
 * wait for a load in progress.
 */
#include "engine/resources/ResourceLoader.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace engine {

ResourceLoader::ResourceLoader(World& world) : _world(world) {}

ResourceLoader::~ResourceLoader() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
    _jobs.clear();
  }
  _wake.notify_all();
  if (_worker.joinable()) _worker.join();
  // Released only after the join, because the worker copies _alive in Deliver.
  _alive.reset();
}

void ResourceLoader::Run(Job job) {
  std::lock_guard lock(_mutex);
  _jobs.push_back(std::move(job));
  if (!_worker.joinable()) _worker = std::thread([this] { WorkerLoop(); });
  _wake.notify_one();
}

void ResourceLoader::Deliver(Continuation continuation) {
  std::weak_ptr<int> alive = _alive;
  _world.MainThread().Post([alive, c = std::move(continuation)] {
    // A task still queued after the loader is gone finds the weak pointer expired and skips its
    // continuation.
    if (alive.lock()) c();
  });
}

void ResourceLoader::WorkerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
      if (_stopping) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
    }
    Continuation next;
    try {
      next = job();
    } catch (const std::exception& e) {
      Log::Error("resource load failed on the worker thread: {}", e.what());
    }
    // The main-thread queue takes posts from any thread.
    if (next) Deliver(std::move(next));
  }
}

}  // namespace engine
