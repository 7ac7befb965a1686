#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/ResourceID.h"
#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/TrackGameSessionData.h"

namespace testing_support {

// IGameplayEvents that records each call as one line, arguments in order:
// "TrackGameStart(3, home)", "TrackGameEnd(no_more_move)",
// "TrackResourceEvent(decrease, Hint, use_item, 2, 1)", "TrackTutorialStep(2)".
// TrackGameStart resets the session record as the real one does; TrackGameEnd keeps a copy
// of the record it would report in `endedSessions`. `onGameStart`, when set, hears of every
// TrackGameStart after it is recorded: the moment an attempt's load step begins.
class ScriptedGameplayEvents : public Game::IGameplayEvents {
 public:
  std::vector<std::string> calls;
  std::vector<Game::TrackGameSessionData> endedSessions;
  std::function<void(int level, std::string_view source)> onGameStart;

  void TrackGameStart(int level, std::string_view source) override {
    session.OnReset();
    calls.push_back(fmt::format("TrackGameStart({}, {})", level, source));
    if (onGameStart) onGameStart(level, source);
  }
  void TrackGameEnd(std::string_view result) override {
    calls.push_back(fmt::format("TrackGameEnd({})", result));
    endedSessions.push_back(session);
  }
  void TrackTutorialStart() override { calls.push_back("TrackTutorialStart"); }
  void TrackTutorialStep(int step) override {
    calls.push_back(fmt::format("TrackTutorialStep({})", step));
  }
  void TrackTutorialComplete() override { calls.push_back("TrackTutorialComplete"); }
  void TrackResourceEvent(std::string_view flow, Game::ResourceID resource, std::string_view source,
                          int before, int after) override {
    calls.push_back(fmt::format("TrackResourceEvent({}, {}, {}, {}, {})", flow,
                                Game::ToString(resource), source, before, after));
  }
  Game::TrackGameSessionData& GameSession() override { return session; }

  Game::TrackGameSessionData session;
};

}  // namespace testing_support
