/*
 * Turns gameplay events into debug log lines, while one session record, shared with callers
 * through GameSession, holds the counts of the level in play. A game start resets that record and
 * a game end reads it, so the two calls bracket an attempt.
 */
#include "app/LocalGameplayEvents.h"

#include "engine/core/Log.h"

namespace Game {

void LocalGameplayEvents::TrackGameStart(int level, std::string_view source) {
  _session.OnReset();
  engine::Log::Debug("Event game_start: level {}, source {}", level, source);
}

// The counts are read from the session record at this moment, so they must be filled in before the
// call. Nothing is reset here: the record stays readable until the next game start.
void LocalGameplayEvents::TrackGameEnd(std::string_view result) {
  const TrackGameSessionData& s = _session;
  engine::Log::Debug(
      "Event game_end: {}, level {}, stars {}, revives {} full holder / {} time up, boosters "
      "{} hint / {} time / {} undo",
      result, s.Level, s.StarCollected, s.NoMoreMove, s.TimeUp, s.HintUsed, s.TimeUsed, s.UndoUsed);
}

void LocalGameplayEvents::TrackTutorialStart() {
  engine::Log::Debug("Event tutorial_start");
}

void LocalGameplayEvents::TrackTutorialStep(int step) {
  engine::Log::Debug("Event tutorial_step: {}", step);
}

void LocalGameplayEvents::TrackTutorialComplete() {
  engine::Log::Debug("Event tutorial_complete");
}

void LocalGameplayEvents::TrackResourceEvent(std::string_view flow, ResourceID resource,
                                             std::string_view source, int before, int after) {
  engine::Log::Debug("Event resource_event: {} {} ({}) {} -> {}", flow, ToString(resource), source,
                     before, after);
}

}  // namespace Game
