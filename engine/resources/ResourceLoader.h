#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/scene/WorldSystem.h"

namespace engine {

class World;

// The worker thread behind the asynchronous loads of Resources. Created on first use by
// World::System<ResourceLoader>(); the thread starts with the first job. Jobs run one at
// a time in the order given; each returns a continuation that is posted to the world's
// MainThreadQueue and so runs on the main thread at the start of a later frame. When the
// world dies the loader finishes the job in hand, drops the rest and joins its thread;
// continuations that have not run yet never run.
class ResourceLoader : public WorldSystem {
 public:
  using Continuation = std::function<void()>;
  using Job = std::function<Continuation()>;

  explicit ResourceLoader(World& world);
  ~ResourceLoader() override;

  // Runs `job` on the worker thread (it must not touch the scene) and its continuation
  // on the main thread. Main thread only.
  void Run(Job job);
  // Runs `continuation` on the main thread at the start of the next frame, in order with
  // the continuations of earlier jobs that are done; for results known at once.
  void Deliver(Continuation continuation);

 private:
  void WorkerLoop();

  World& _world;
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job> _jobs;
  bool _stopping = false;
  std::thread _worker;
};

}  // namespace engine
