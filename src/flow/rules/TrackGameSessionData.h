#pragma once

#include <cstdint>

namespace Game {

// The record of the level being played, reported with the level's end event. The game
// flow keeps one for the run and resets it at every level load; the play controller
// writes it as the attempt goes on. Counters cover the whole attempt, revives included.
struct TrackGameSessionData {
  // Number of the level being played.
  int32_t Level = 1;
  // Revives after a full holder.
  int32_t NoMoreMove = 0;
  // Revives after the countdown ran out.
  int32_t TimeUp = 0;
  // The level's stars when it was lost (0 for a level never lost).
  int32_t StarCollected = 0;
  int32_t HintUsed = 0;
  int32_t TimeUsed = 0;
  int32_t UndoUsed = 0;

  // Level 1, every counter 0.
  void OnReset() { *this = TrackGameSessionData{}; }

  bool operator==(const TrackGameSessionData&) const = default;
};

}  // namespace Game
