#pragma once

#include <string_view>

namespace Game {

// Saved keys of the player profile that more than one library reads. The level number is
// read by the level catalogue's source for the tools as well as by the profile.
class ProfileKeys {
 public:
  // The level number the player plays next (integer, default 1).
  static constexpr std::string_view KEY_CURRENT_LEVEL = "CURRENT_LEVEL";
};

}  // namespace Game
