#pragma once

#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace Game {

class GameFlow;

// The answers of the debug channel (DebugChannel): one JSON object a request, on one line,
// read from the running game and changing nothing. Screen points are window pixels from the
// top-left corner (the drawable's pixels: the same as the window's where the display does not
// scale), as an X pointer gives them, so a driver can click at them.
//
//   ping     {"ok":true,"frame":N}
//   state    the game state ("booting", "init", "home", "gameplay"), level, coins, stars, the
//            piggy bank, the screen size, whether the screens take touches, and during play
//            the attempt (level played, over, paused, countdown, picks and drops under way,
//            the tutorial's step)
//   screens  the screen stack from the top (ScreenListing): each screen's name, layer,
//            visibility, texts and buttons with their rectangles; then the other canvases
//            drawn (the test ad, the notice toast)
//   board    the board's pickable objects (PickableObjects) with scene id, identifier, point,
//            tutorial ring and rest; the number listed on the board; the highlighted object
//   holder   the holder's objects in slot order and its size
//   all      every answer above in one object
//
// Anything else is {"error": ...} with the list of requests. Every answer carries "frame", the
// world's frame count, so a driver can wait for a later frame. Main thread, between frames.
class DebugAnswers {
 public:
  DebugAnswers(engine::World& world, const GameFlow& flow) : _world(world), _flow(flow) {}

  std::string Answer(std::string_view request) const;

 private:
  engine::World& _world;
  const GameFlow& _flow;
};

}  // namespace Game
