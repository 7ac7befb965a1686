#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Game {

// A level's objects on their way onto the board: where each one is dropped and on which
// frame. The play controller draws every drop point when it loads a level, in placing order,
// hands them over with Start and places what TakeBatch gives it, once a frame, until nothing
// is pending; so a big level pours onto the board over a few frames instead of arriving, and
// entering the physics, all on one frame. The order of the objects, and where each one is
// dropped, do not depend on how many come per frame. Plain logic; main thread only.
class BoardDrop {
 public:
  struct Entry {
    std::string Id;
    engine::Vector3 Position{0};
  };

  // Replaces whatever is pending with `entries`, to be placed in this order, at most
  // `perFrame` a frame (everything in the first batch when `perFrame` is 0 or less).
  void Start(std::vector<Entry> entries, int perFrame);
  // The next entries due, in order, taken off the queue; empty when nothing is pending.
  std::vector<Entry> TakeBatch();
  bool Pending() const { return !_pending.empty(); }
  size_t PendingCount() const { return _pending.size(); }
  // Drops everything pending (a new level, the end of play).
  void Clear() { _pending.clear(); }

  // Drop points that leave room for an object at each: every point, in order, is lifted
  // straight up, as little as it takes, until no point before it lies closer than `spacing`
  // both across (in x and z) and in height. Across, every point stays where it was drawn;
  // points with nothing near them keep their height. A spacing of 0 or less keeps every
  // point as it is.
  static std::vector<engine::Vector3> Spread(std::vector<engine::Vector3> points, float spacing);

 private:
  std::deque<Entry> _pending;
  int _perFrame = 0;
};

}  // namespace Game
