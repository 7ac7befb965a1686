#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
// list and swaps it in with compare-and-swap, so Invoke never locks and never sees a
// half-changed list. Invoke runs on the caller's thread.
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
    auto list = _listeners.load();
    return list ? list->size() : 0;
  }

  void Invoke(Args... args) const {
    auto snapshot = _listeners.load();
    if (!snapshot) return;
    for (const auto& entry : *snapshot) entry.second(args...);
  }

 private:
  using List = std::vector<std::pair<ListenerId, Listener>>;

  template <class Change>
  void Replace(Change&& change) {
    auto current = _listeners.load();
    while (true) {
      auto next = std::make_shared<List>(current ? *current : List{});
      change(*next);
      std::shared_ptr<const List> desired = std::move(next);
      if (_listeners.compare_exchange_weak(current, desired)) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> _listeners;
  std::atomic<ListenerId> _nextId{0};
};

}  // namespace engine
