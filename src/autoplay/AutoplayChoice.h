#pragma once

#include <string>

#include "engine/core/Math.h"
#include "src/autoplay/PlayView.h"
#include "src/core/ResourceID.h"

namespace Game {

// One thing the bot does next in play.
struct AutoplayAction {
  enum class Kind {
    Wait,     // nothing worth doing now (look again shortly)
    Pick,     // touch the board at Point, which picks an object of Id
    Booster,  // touch the button of booster Booster
  };
  Kind Type = Kind::Wait;
  engine::Vector2 Point;
  std::string Id;
  ResourceID Booster = ResourceID::None;
};

// The bot's rules, as a careful casual player follows them. A pure function of what is in
// sight (PlayView), so each rule can be tried on a small hand-made view:
// 1. Time: with a countdown below TimeBoosterBelow seconds, objects left and a Time booster,
//    use it.
// 2. Complete a group the holder has started (most held first, then most in sight), when
//    the missing members are in sight and fit in the free slots: a started group wins over
//    a larger set in sight that is not started.
// 3. Otherwise start the identifier with the most objects in sight, when a whole group is
//    in sight and fits.
// 4. Otherwise, while the holder has room to spare (more than SpareSlots free), pick the
//    identifier that is furthest along: held plus in sight, then most in sight.
// 5. Stuck (no safe pick, little room): Hint when it can complete a group, else Undo when
//    the holder is one pick from full and there is a pick to take back.
// 6. Otherwise the best pick there is, even if it fills the holder; Wait with nothing in
//    sight.
class AutoplayChoice {
 public:
  static constexpr float TimeBoosterBelow = 12.0f;
  static constexpr int SpareSlots = 2;

  static AutoplayAction Choose(const PlayView& view);
  // On the game-over screen: pay for a revive when the coins cover its price and the
  // attempt has not used up its revives (`revivesSoFar` of `maxRevives`).
  static bool ShouldRevive(int coins, int price, int revivesSoFar, int maxRevives);
};

}  // namespace Game
