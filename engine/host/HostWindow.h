#pragma once

namespace engine {

class World;

// What a windowed Host needs of its window: the backend side of the loop. The SDL window
// (engine/platform) is the one in the game; tests drive the windowed loop with a stand-in.
// Headless hosts have none, so nothing of SDL is needed to run a world.
class HostWindow {
 public:
  virtual ~HostWindow() = default;

  // Hands the events that came in since the last frame to the world (input, application
  // events, screen size); may ask the world to quit.
  virtual void PumpEvents(World& world) = 0;
  // Shows the frame the world just drew; waits for vsync when it is on.
  virtual void Present() = 0;
  // A minimised window shows nothing and has no vsync to wait on.
  virtual bool Minimized() const = 0;
  // A window the player has left for another (it lost the keyboard focus) is, like a
  // minimised one, the desktop's background: the host does not step the world.
  virtual bool Focused() const { return true; }
};

}  // namespace engine
