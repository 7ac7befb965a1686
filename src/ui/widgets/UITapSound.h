#pragma once

#include <functional>

namespace Game {

// The tap sound that buttons of the screen framework play before they act. The sound
// manager installs the player at start-up; without one, Play() does nothing. Main thread.
class UITapSound {
 public:
  static void Set(std::function<void()> player);
  static void Play();
};

}  // namespace Game
