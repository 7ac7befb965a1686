#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "src/core/ResourceID.h"

namespace Game {

// One board object the player can see on top of the pile: nothing touchable covers it at
// `Point` (screen pixels, origin bottom-left), so a touch there picks it.
struct SeenObject {
  std::string Id;
  engine::Vector2 Point;
};

// What a player sees of a level in play at one moment, as the bot's choices read it. Built
// by BoardObserver from the live game, or by hand in tests.
struct PlayView {
  // The identifiers in the holder's slots, in slot order (objects still flying in count:
  // their slots are taken).
  std::vector<std::string> Holder;
  int FreeSlots = 0;
  // Objects in sight on the board, each with a point where a touch picks it.
  std::vector<SeenObject> Seen;
  // Objects listed on the board, in sight or not.
  int BoardObjects = 0;
  // Boosters the player could use now (unlocked, stock above 0, button taking touches),
  // with their stock; a booster that is missing cannot be used.
  std::map<ResourceID, int> Boosters;
  // Undo records: picks an Undo could take back.
  int UndoRecords = 0;
  // Seconds on the countdown; meaningful when HasCountdown.
  float TimeLeft = 0;
  bool HasCountdown = false;
};

}  // namespace Game
