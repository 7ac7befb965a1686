#pragma once

#include <string_view>

#include "src/flow/rules/IGameplayEvents.h"
#include "src/flow/rules/TrackGameSessionData.h"

namespace Velmoth::GameOps {
class AnalyticsManager;
}  // namespace Velmoth::GameOps

namespace Game {

class ResourceConfigs;

// The analytics events of play over the analytics manager: "game_start", "game_end",
// "tutorial_start", "tutorial_step", "tutorial_complete" and "resource_event", each with
// its parameters in a fixed order (integers stay integers) and sent to every agent but the
// user-acquisition ones. Keeps the record of the level being played, reset at every level
// start and reported with the level's end. A resource is named by its configuration
// record's Name in lower case.
//
// Life cycle: the game flow makes one for the run with the analytics manager and the
// resource records, which outlive it, and hands it to play and the tutorial. Main thread.
class GameplayEvents : public IGameplayEvents {
 public:
  static constexpr const char* EVENT_GAME_START = "game_start";
  static constexpr const char* EVENT_GAME_END = "game_end";
  static constexpr const char* EVENT_TUTORIAL_START = "tutorial_start";
  static constexpr const char* EVENT_TUTORIAL_STEP = "tutorial_step";
  static constexpr const char* EVENT_TUTORIAL_COMPLETE = "tutorial_complete";
  static constexpr const char* EVENT_RESOURCE = "resource_event";

  GameplayEvents(Velmoth::GameOps::AnalyticsManager& analytics, const ResourceConfigs& resources);

  void TrackGameStart(int level, std::string_view source) override;
  void TrackGameEnd(std::string_view result) override;
  void TrackTutorialStart() override;
  void TrackTutorialStep(int step) override;
  void TrackTutorialComplete() override;
  void TrackResourceEvent(std::string_view flow, ResourceID resource, std::string_view source,
                          int before, int after) override;
  TrackGameSessionData& GameSession() override { return _gameSession; }

 private:
  Velmoth::GameOps::AnalyticsManager& _analytics;
  const ResourceConfigs& _resources;
  TrackGameSessionData _gameSession;
};

}  // namespace Game
