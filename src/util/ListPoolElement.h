#pragma once

#include <utility>
#include <vector>

namespace Game {

// A list kept for reuse by a pool: Create fills it, Clear empties it for the next user.
template <class T>
class ListPoolElement {
 public:
  std::vector<T> List;

  void Create(std::vector<T> list) { List = std::move(list); }
  void Clear() { List.clear(); }
};

}  // namespace Game
