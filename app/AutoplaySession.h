#pragma once

#include <memory>

#include "app/AutoplayOptions.h"
#include "app/ProgressBar.h"

namespace engine {
class World;
}

namespace Game {

class Autoplayer;
class GameFlow;

// The bot at the helm of the game program (`velmoth --autoplay`): an Autoplayer over the
// game flow plays from the boot on, through the home screen, the levels and the screens
// between them, until it has ended the attempts asked for; a progress bar follows the
// attempts and Summary says what happened. Made after the flow, on the main thread; Step
// runs before every frame.
class AutoplaySession {
 public:
  AutoplaySession(engine::World& world, GameFlow& flow, const AutoplayOptions& options);
  ~AutoplaySession();
  AutoplaySession(const AutoplaySession&) = delete;
  AutoplaySession& operator=(const AutoplaySession&) = delete;

  // Lets the bot look and touch; false once the run is over (the attempts are played and
  // the last level's end has been shown, or nothing has ended for a long while).
  bool Step(float frameTime);
  // Levels, wins, losses, revives, boosters and coins, a few lines.
  void PrintSummary() const;

 private:
  GameFlow& _flow;
  AutoplayOptions _options;
  std::unique_ptr<Autoplayer> _bot;
  // Finished by the summary.
  mutable ProgressBar _bar;
  int _ended = 0;
  int _startCoins = 0;
  int _startLevel = 0;
  // Game seconds since the last attempt ended (or the start), and since the run was done.
  float _sinceProgress = 0;
  float _sinceDone = 0;
  bool _stuck = false;
};

}  // namespace Game
