#pragma once

#include <memory>
#include <mutex>

namespace Velmoth::GameOps {

// The way back from the ad network's worker to an object that may die before the network
// answers (a slot, the manager's banner side). The owner clears it when it dies; a callback
// runs under the lock, so the owner never dies while one of its callbacks runs, and one that
// comes later finds no owner and does nothing. Any thread.
template <class T>
class SlotLink {
 public:
  explicit SlotLink(T* owner) : _owner(owner) {}

  // Runs `f(owner)` unless the owner is gone.
  template <class F>
  void Call(F&& f) {
    std::lock_guard lock(_mutex);
    if (_owner) f(*_owner);
  }
  void Clear() {
    std::lock_guard lock(_mutex);
    _owner = nullptr;
  }

 private:
  std::mutex _mutex;
  T* _owner;
};

}  // namespace Velmoth::GameOps
