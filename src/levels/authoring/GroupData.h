#pragma once

#include <string>

namespace Game {

// One object group of a level mix and its share of a board's entries, in percent. An
// identifier belongs to the group when it contains the key in square brackets.
struct GroupData {
  std::string Group;
  float Percent = 0.0f;
};

}  // namespace Game
