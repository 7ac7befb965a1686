#pragma once

#include <cmath>

#include "src/core/C.h"

namespace Game {

// How many stars play earns: per collected group (by the combo count) and, on a won level,
// for the countdown seconds left.
class StarRules {
 public:
  // Stars for a collection made with combo count `combo` (counted after the collection): the
  // count, but at least 1, so a chain earns 1, 2, 3, ... for its collections.
  static int StarsForCollection(int combo) { return combo < 1 ? 1 : combo; }
  // Bonus stars for a won level with `secondsLeft` on the countdown: one per StarPerSecond
  // seconds, rounded down; none for no time, a negative countdown (the tutorial) or a
  // non-finite value.
  static int BonusStars(float secondsLeft) {
    if (!(secondsLeft > 0) || !std::isfinite(secondsLeft)) return 0;
    return static_cast<int>(std::floor(secondsLeft / C::GameConfig::StarPerSecond));
  }
};

}  // namespace Game
