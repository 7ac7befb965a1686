#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Clock.h"

namespace Game {

// Picks items at random in proportion to integer weights: an item of weight w comes back
// with probability w / (sum of weights). Built once from (item, weight) pairs; items of
// weight 0 or less are never picked. Has a generator of its own, seeded from the local
// time's 100-nanosecond ticks unless a seed is given.
template <class T>
class PrioritisedRandomGenerator {
 public:
  explicit PrioritisedRandomGenerator(const std::vector<std::pair<T, int>>& weights)
      : PrioritisedRandomGenerator(weights, TickSeed()) {}

  PrioritisedRandomGenerator(const std::vector<std::pair<T, int>>& weights, uint32_t seed)
      : _random(seed) {
    for (const auto& [item, weight] : weights) {
      for (int i = 0; i < weight; ++i) {
        // A position from 0 to the current length minus 1 (0 while the list is empty).
        const size_t last = _items.empty() ? 0 : _items.size() - 1;
        std::uniform_int_distribution<size_t> at(0, last);
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(at(_random)), item);
      }
    }
  }

  // One item; at least one item must have a weight above 0.
  const T& GetRandom() {
    VELMOTH_ASSERT(!_items.empty(), "PrioritisedRandomGenerator has no weighted items");
    std::uniform_int_distribution<size_t> at(0, _items.size() - 1);
    return _items[at(_random)];
  }

  // The weighted list the picks are drawn from; every item appears weight times.
  const std::vector<T>& Items() const { return _items; }

 private:
  static uint32_t TickSeed() {
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    const auto ticks =
        std::chrono::duration_cast<Ticks>(engine::Clock::LocalNow().time_since_epoch()).count();
    return static_cast<uint32_t>(ticks);
  }

  std::mt19937 _random;
  std::vector<T> _items;
};

}  // namespace Game
