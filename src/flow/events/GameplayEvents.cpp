/*
 * Turns play and tutorial moments into analytics events, built and passed on within each call. The
 * one state is the session record: a game start resets it, play fills it through GameSession(),
 * and a game end reports it. TrackGameStart must therefore run before play writes the record, or
 * the counts of that level are lost. The other events leave the record alone.
 */
#include "src/flow/events/GameplayEvents.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "src/analytics/AnalyticsManager.h"
#include "src/flow/rules/ResourceConfigs.h"

namespace Game {
namespace {

// Goes through unsigned char because std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string ToLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

GameplayEvents::GameplayEvents(Velmoth::GameOps::AnalyticsManager& analytics,
                               const ResourceConfigs& resources)
    : _analytics(analytics), _resources(resources) {}

void GameplayEvents::TrackGameStart(int level, std::string_view source) {
  // The level argument goes only into the event and is not written to the record here.
  _gameSession.OnReset();
  _analytics.TrackEventWithParameters(EVENT_GAME_START,
                                      {{"level", int32_t{level}}, {"source", std::string(source)}});
}

void GameplayEvents::TrackGameEnd(std::string_view result) {
  // Reads the record without clearing it, so a second call before the next game start reports the
  // same figures again. The level comes from the record, not from TrackGameStart's argument.
  const TrackGameSessionData& s = _gameSession;
  _analytics.TrackEventWithParameters(EVENT_GAME_END, {
                                                          {"level", s.Level},
                                                          {"result", std::string(result)},
                                                          {"no_more_move", s.NoMoreMove},
                                                          {"time_up", s.TimeUp},
                                                          {"star", s.StarCollected},
                                                          {"use_hint", s.HintUsed},
                                                          {"use_time", s.TimeUsed},
                                                          {"use_undo", s.UndoUsed},
                                                      });
}

void GameplayEvents::TrackTutorialStart() {
  _analytics.TrackEvent(EVENT_TUTORIAL_START);
}

void GameplayEvents::TrackTutorialStep(int step) {
  _analytics.TrackEventWithParameters(EVENT_TUTORIAL_STEP, {{"step", int32_t{step}}});
}

void GameplayEvents::TrackTutorialComplete() {
  _analytics.TrackEvent(EVENT_TUTORIAL_COMPLETE);
}

void GameplayEvents::TrackResourceEvent(std::string_view flow, ResourceID resource,
                                        std::string_view source, int before, int after) {
  _analytics.TrackEventWithParameters(EVENT_RESOURCE,
                                      {
                                          {"flow", std::string(flow)},
                                          {"name", ToLower(_resources.Get(resource).Name)},
                                          {"source", std::string(source)},
                                          {"before", int32_t{before}},
                                          {"after", int32_t{after}},
                                      });
}

}  // namespace Game
