#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread from any thread. The frame loop drains it first thing
// each frame; work posted while draining runs in the next frame. An exception from one
// item is logged and does not stop the others.
class MainThreadQueue {
 public:
  void Post(std::function<void()> work);
  // Runs everything queued before the call; returns how many items ran.
  size_t Drain();
  size_t Pending() const;

 private:
  mutable std::mutex _mutex;
  std::vector<std::function<void()>> _items;
};

}  // namespace engine
