#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "src/autoplay/AutoplayChoice.h"
#include "src/core/ResourceID.h"

namespace engine {
class World;
}

namespace Game {

class GameplayController;
class PlayerProfile;

// A bot that plays the game as a player does: through the screen only. Each frame it looks
// at what is shown and, after a reaction time, touches it with an injected finger (down one
// frame, up the next), as the tests' touches do: board objects chosen by AutoplayChoice
// from what BoardObserver sees, the play screen's booster buttons, and the buttons of the
// screens around play (the home screen's play, the level-complete screen's next, the
// game-over screen's revive for coins or close, the booster introduction's OK, messages,
// rewards, offers). It never calls the game directly, so it plays the same flow a player
// plays, with the game flow (GameFlow) or the level play flow (LevelPlayFlow).
//
// It keeps the tally of what it did and reports every finished attempt at a level (won, or
// given up on the game-over screen) through OnAttemptEnd. Made and stepped on the main
// thread, once a frame before the frame runs; `controller` finds the play controller now in
// play (null between levels), `profile` outlives the bot.
class Autoplayer {
 public:
  struct Settings {
    // Seconds a player takes to look and touch, drawn evenly from Reaction ± Jitter per pick
    // (a casual player: about a second).
    float ReactionSeconds = 1.0f;
    float ReactionJitter = 0.2f;
    // Seconds to read a screen before touching its button.
    float ScreenSeconds = 0.6f;
    // Revives paid for one attempt at most; past them the bot gives up.
    int MaxRevives = 2;
    uint32_t Seed = 1;
  };

  // One finished attempt at a level.
  struct Attempt {
    int Level = 0;
    bool Won = false;
    // Seconds left on the countdown when won; the level's countdown length (0: none).
    float SecondsLeft = 0;
    int Duration = 0;
    // Game seconds the attempt ran (not paused, not over): what a countdown took off,
    // before any seconds a Time booster or a revive gave back.
    float SecondsPlayed = 0;
    // Stars of the attempt, with the bonus for the seconds left.
    int Stars = 0;
    int Picks = 0;
    int Revives = 0;
    int Boosters = 0;
  };

  struct Totals {
    int Wins = 0;
    int Losses = 0;
    int Revives = 0;
    int Picks = 0;
    // Uses per booster: Hint, Time, Undo.
    std::array<int, 3> Boosters{};
    int BoostersUsed() const { return Boosters[0] + Boosters[1] + Boosters[2]; }
  };

  Autoplayer(engine::World& world, std::function<GameplayController*()> controller,
             PlayerProfile& profile, Settings settings);

  // Looks and maybe touches; `frameTime` is the coming frame's game seconds.
  void Step(float frameTime);

  // Called when an attempt has ended (a win once the board and holder are empty; a loss when
  // the bot closes the game-over screen).
  std::function<void(const Attempt&)> OnAttemptEnd;
  // Asked before touching the home screen's play or the level-complete screen's next; the
  // bot leaves them alone while it answers false (it has played enough).
  std::function<bool()> MayStartLevel;
  // What the program draws above the game's screens (a test ad's close button): a point to
  // touch once the player would, or none. Asked first at every look.
  std::function<std::optional<engine::Vector2>()> OverlayTap;

  const Totals& GetTotals() const { return _totals; }
  // An attempt is being played (started, not yet ended).
  bool InAttempt() const { return _inAttempt; }
  const Settings& GetSettings() const { return _settings; }

 private:
  // Touches a shown screen's button if one asks for it; true when a screen is in the way.
  bool HandleScreens();
  void Play(GameplayController& controller);
  void Track(GameplayController& controller);
  void EndAttempt(bool won, const GameplayController* controller);
  void Tap(engine::Vector2 at);
  float NextReaction();

  engine::World& _world;
  std::function<GameplayController*()> _controller;
  PlayerProfile& _profile;
  Settings _settings;
  engine::InputSimulator _input;
  std::mt19937 _random;
  std::optional<engine::Vector2> _down;
  // Game seconds before the next look.
  float _wait = 0;
  Totals _totals;
  bool _inAttempt = false;
  Attempt _attempt;
  // A Time booster was touched; not again until its seconds have landed.
  float _timeCooldown = 0;
  // The booster stocks at the last look, Hint, Time, Undo.
  std::array<int, 3> _stock{};
  // The screen being read or answered; empty while none is shown.
  std::string _lastScreen;
};

}  // namespace Game
