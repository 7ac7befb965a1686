#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace sdk {

// The worker thread an SDK stand-in calls back from, as the real SDKs answer on threads of
// their own. Tasks run one at a time, in order of their due time (then of posting).
//
// Life cycle: the stand-in that owns it makes it (the worker starts at once) and destroys it
// (Shutdown): tasks not yet run are dropped, the one running finishes, the thread is joined,
// so no thread outlives its owner. A task that throws is logged and the worker goes on.
// Post and WaitIdle from any thread but the worker's own (WaitIdle), Shutdown from any
// thread but the worker's.
class SdkDispatcher {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SdkDispatcher(std::string name = "sdk");
  ~SdkDispatcher();
  SdkDispatcher(const SdkDispatcher&) = delete;
  SdkDispatcher& operator=(const SdkDispatcher&) = delete;

  // Runs `task` on the worker once `delay` has passed. False, and the task is dropped, once
  // the dispatcher is shutting down.
  bool Post(std::function<void()> task, std::chrono::milliseconds delay = {});
  // Waits until no task is queued or running, at most `timeout`; true when idle. Tasks
  // posted by running tasks count, so this waits for chains of answers too.
  bool WaitIdle(std::chrono::milliseconds timeout);
  void Shutdown();

  bool IsWorkerThread() const { return std::this_thread::get_id() == _worker.get_id(); }
  // Tasks queued and not yet started.
  size_t Pending() const;

 private:
  void Run();

  std::string _name;
  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::multimap<std::pair<Clock::time_point, uint64_t>, std::function<void()>> _tasks;
  uint64_t _posted = 0;
  bool _running = false;
  bool _stopping = false;
  std::thread _worker;
};

}  // namespace sdk
