#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "src/core/C.h"

namespace Game {

// The slot bookkeeping of a holder: which item stands in which of its n slots, where a new
// item goes, which group can be collected, which identifier the hint works on, and how the
// items close up. Plain logic without side effects on the items: every operation that moves
// items reports the moves, and the holder component turns them into flights.
//
// T is the item type; it needs a `std::string ID` (equal identifiers match) and a
// `bool IsAnimation` (true while the item is still flying to its slot). An item is settled
// when it stands in a slot and is not flying. Items are not owned. No item is ever held twice,
// and no operation drops an item that stands in a slot except the ones that take items out.
template <class T>
class HolderSlots {
 public:
  // An item that now stands in `Slot` (it moved there, or was placed there anew).
  struct Move {
    T* Item;
    int Slot;
  };

  explicit HolderSlots(int count = 0) : _slots(static_cast<size_t>(count), nullptr) {}

  // Sets the number of slots; every slot becomes empty.
  void Resize(int count) { _slots.assign(static_cast<size_t>(count), nullptr); }
  // Every slot empty.
  void Clear() { std::fill(_slots.begin(), _slots.end(), nullptr); }

  int Count() const { return static_cast<int>(_slots.size()); }
  T* At(int slot) const { return _slots.at(static_cast<size_t>(slot)); }
  int Occupied() const {
    int n = 0;
    for (T* item : _slots) n += item != nullptr;
    return n;
  }
  int RemainingSlots() const { return Count() - Occupied(); }
  bool IsEmpty() const { return Occupied() == 0; }
  bool IsFull() const { return Occupied() == Count(); }
  bool CanAdd() const { return Occupied() < Count(); }
  // The slot holding `item`, or -1.
  int IndexOf(const T* item) const {
    for (int s = 0; s < Count(); ++s)
      if (item && _slots[s] == item) return s;
    return -1;
  }
  bool Contains(const T* item) const { return IndexOf(item) >= 0; }
  // The held items in slot order.
  std::vector<T*> Items() const {
    std::vector<T*> out;
    for (T* item : _slots)
      if (item) out.push_back(item);
    return out;
  }
  static bool IsSettled(const T* item) { return item && !item->IsAnimation; }

  // Puts a picked item into the holder: right after the last item with the same identifier,
  // or, for a new identifier, into the lowest empty slot. Items in the way move one slot
  // towards the nearest empty slot (to the right when there is one behind the insertion
  // point, else to the left), so nothing is overwritten even while a collected group has left
  // gaps. Returns the slot the item went to, or nothing when every slot is taken or the item
  // is held already.
  std::optional<int> Insert(T* item, std::vector<Move>& moved) {
    VELMOTH_ASSERT(item != nullptr, "inserting no item into the holder");
    if (Contains(item)) return std::nullopt;
    int k = -1;
    for (int s = Count() - 1; s >= 0; --s) {
      if (_slots[s] && _slots[s]->ID == item->ID) {
        k = s + 1;
        break;
      }
    }
    if (k < 0) {
      k = 0;
      for (int s = 0; s < Count(); ++s) {
        if (!_slots[s]) {
          k = s;
          break;
        }
      }
    }
    return Place(k, item, moved);
  }

  // Puts an item back at `index` (undo): the items from that slot on move one slot towards the
  // nearest empty slot, as in Insert. Returns the slot it went to (index, or index - 1 when
  // only slots to the left were free), or nothing when every slot is taken or it is held
  // already.
  std::optional<int> InsertAt(int index, T* item, std::vector<Move>& moved) {
    VELMOTH_ASSERT(item != nullptr, "restoring no item into the holder");
    VELMOTH_ASSERT(index >= 0 && index < Count(), "holder slot index out of range");
    if (Contains(item)) return std::nullopt;
    return Place(index, item, moved);
  }

  // Whether some settled item's identifier is shared by at least CountMatch settled items.
  bool CanMatch() const { return !CompleteGroupID().empty(); }

  // The item in the highest occupied slot whose identifier occurs at least CountMatch times
  // among the occupied slots (settled or not), or null.
  T* LatestMatch() const {
    for (int s = Count() - 1; s >= 0; --s)
      if (_slots[s] && CountOccupied(_slots[s]->ID, false) >= C::GameConfig::CountMatch)
        return _slots[s];
    return nullptr;
  }

  // Takes a collectable group out: exactly CountMatch settled items with `target`'s
  // identifier (the target itself first when it is settled, then the others in slot order).
  // When the target's identifier has no complete settled group but another identifier has
  // one, that group is taken instead (the rightmost complete group). The slots are emptied but
  // not closed up. `indexs` receives the freed slot numbers; the result the items, both in
  // slot order; both are empty when no group is complete.
  std::vector<T*> TakeGroup(const T& target, std::vector<int>& indexs) {
    indexs.clear();
    std::string id = target.ID;
    if (CountOccupied(id, true) < C::GameConfig::CountMatch) id = CompleteGroupID();
    std::vector<T*> taken;
    if (id.empty()) return taken;

    std::vector<int> chosen;
    int own = IndexOf(&target);
    if (own >= 0 && IsSettled(&target) && target.ID == id) chosen.push_back(own);
    for (int s = 0; s < Count() && static_cast<int>(chosen.size()) < C::GameConfig::CountMatch;
         ++s) {
      if (s != own && IsSettled(_slots[s]) && _slots[s]->ID == id) chosen.push_back(s);
    }
    std::sort(chosen.begin(), chosen.end());
    for (int s : chosen) {
      indexs.push_back(s);
      taken.push_back(_slots[s]);
      _slots[s] = nullptr;
    }
    return taken;
  }

  // Closes the gaps: the held items move to slots 0, 1, 2, ... in their order. Every held item
  // is reported, also one that stays where it is.
  std::vector<Move> Pack() {
    std::vector<T*> items = Items();
    Clear();
    std::vector<Move> placed;
    for (size_t i = 0; i < items.size(); ++i) {
      _slots[i] = items[i];
      placed.push_back({items[i], static_cast<int>(i)});
    }
    return placed;
  }

  // The identifier the hint works on: among the settled identifiers whose group can still be
  // completed in the free slots, the one with the most settled items; on a tie the one
  // standing further left. Empty when there is none.
  std::string HintID() const {
    const int free = RemainingSlots();
    std::vector<std::pair<std::string, int>> counts;  // in order of the right-to-left walk
    for (int s = Count() - 1; s >= 0; --s) {
      if (!IsSettled(_slots[s])) continue;
      auto it = std::find_if(counts.begin(), counts.end(),
                             [&](const auto& c) { return c.first == _slots[s]->ID; });
      if (it == counts.end())
        counts.emplace_back(_slots[s]->ID, 1);
      else
        ++it->second;
    }
    std::string best;
    int bestCount = 0;
    for (const auto& [id, count] : counts) {
      if (free < C::GameConfig::CountMatch - count) continue;
      if (count >= bestCount) {
        best = id;
        bestCount = count;
      }
    }
    return best;
  }

  // Takes `item` out of its slot; the items behind it move one slot to the left. Returns the
  // slot it stood in, or nothing when it is not held (the slots are then unchanged).
  std::optional<int> Remove(const T* item, std::vector<Move>& moved) {
    int k = IndexOf(item);
    if (k < 0) return std::nullopt;
    for (int s = k; s < Count() - 1; ++s) {
      _slots[s] = _slots[s + 1];
      if (_slots[s]) moved.push_back({_slots[s], s});
    }
    _slots[Count() - 1] = nullptr;
    return k;
  }

  // Takes every item out, in slot order; every slot becomes empty.
  std::vector<T*> TakeAll() {
    std::vector<T*> items = Items();
    Clear();
    return items;
  }

 private:
  int CountOccupied(const std::string& id, bool settledOnly) const {
    int n = 0;
    for (T* item : _slots)
      if (item && item->ID == id && (!settledOnly || !item->IsAnimation)) ++n;
    return n;
  }

  // The identifier of the rightmost complete settled group, or empty.
  std::string CompleteGroupID() const {
    for (int s = Count() - 1; s >= 0; --s)
      if (IsSettled(_slots[s]) && CountOccupied(_slots[s]->ID, true) >= C::GameConfig::CountMatch)
        return _slots[s]->ID;
    return {};
  }

  // Puts `item` at slot k (k may be Count(): after the last slot). Occupied slots from k on
  // move right up to the first empty slot behind k; when there is none, the occupied slots
  // before k move left down to the nearest empty slot and the item goes to k - 1.
  std::optional<int> Place(int k, T* item, std::vector<Move>& moved) {
    const int n = Count();
    if (k < n && !_slots[k]) {
      _slots[k] = item;
      return k;
    }
    for (int e = k + 1; e < n; ++e) {
      if (_slots[e]) continue;
      for (int s = e; s > k; --s) {
        _slots[s] = _slots[s - 1];
        moved.push_back({_slots[s], s});
      }
      _slots[k] = item;
      return k;
    }
    for (int e = std::min(k, n) - 1; e >= 0; --e) {
      if (_slots[e]) continue;
      for (int s = e; s < k - 1; ++s) {
        _slots[s] = _slots[s + 1];
        moved.push_back({_slots[s], s});
      }
      _slots[k - 1] = item;
      return k - 1;
    }
    return std::nullopt;
  }

  std::vector<T*> _slots;
};

}  // namespace Game
