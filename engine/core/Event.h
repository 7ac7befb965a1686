#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = uint64_t;

// A single-threaded event. Listeners run in the order they subscribed; a listener may
// subscribe or unsubscribe others (or itself) while the event runs: the change applies
// from the next Invoke.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId Subscribe(Listener listener) {
    if (!listener) return 0;
    ListenerId id = ++_nextId;
    auto list = std::make_shared<List>(_listeners ? *_listeners : List{});
    list->emplace_back(id, std::move(listener));
    _listeners = std::move(list);
    return id;
  }

  void Unsubscribe(ListenerId id) {
    if (!_listeners) return;
    auto list = std::make_shared<List>(*_listeners);
    std::erase_if(*list, [id](const auto& e) { return e.first == id; });
    _listeners = std::move(list);
  }

  void Clear() { _listeners.reset(); }
  size_t Count() const { return _listeners ? _listeners->size() : 0; }

  void Invoke(Args... args) const {
    auto snapshot = _listeners;  // keeps the list alive while listeners change it
    if (!snapshot) return;
    for (const auto& entry : *snapshot) entry.second(args...);
  }

 private:
  using List = std::vector<std::pair<ListenerId, Listener>>;
  std::shared_ptr<const List> _listeners;
  ListenerId _nextId = 0;
};

// An event whose listener list may be changed from any thread. Each change builds a new
// list and swaps it in under a small lock; Invoke holds that lock only to take the current
// list, then calls the listeners unlocked on the caller's thread, so a listener may change
// the event and Invoke never sees a half-changed list. (A plain mutex rather than
// std::atomic<std::shared_ptr>, whose libstdc++ 12 lock bit ThreadSanitizer cannot follow.)
template <class... Args>
class ConcurrentEvent {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId Subscribe(Listener listener) {
    if (!listener) return 0;
    ListenerId id = _nextId.fetch_add(1) + 1;
    Replace([&](List& list) { list.emplace_back(id, listener); });
    return id;
  }

  void Unsubscribe(ListenerId id) {
    Replace(
        [id](List& list) { std::erase_if(list, [id](const auto& e) { return e.first == id; }); });
  }

  void Clear() {
    Replace([](List& list) { list.clear(); });
  }

  size_t Count() const {
    auto list = Current();
    return list ? list->size() : 0;
  }

  void Invoke(Args... args) const {
    auto snapshot = Current();
    if (!snapshot) return;
    for (const auto& entry : *snapshot) entry.second(args...);
  }

 private:
  using List = std::vector<std::pair<ListenerId, Listener>>;

  std::shared_ptr<const List> Current() const {
    std::lock_guard lock(_mutex);
    return _listeners;
  }

  template <class Change>
  void Replace(Change&& change) {
    std::lock_guard lock(_mutex);
    auto next = std::make_shared<List>(_listeners ? *_listeners : List{});
    change(*next);
    _listeners = std::move(next);
  }

  mutable std::mutex _mutex;
  std::shared_ptr<const List> _listeners;
  std::atomic<ListenerId> _nextId{0};
};

}  // namespace engine
