#pragma once

namespace engine {
class Camera;
}

namespace Game {

class GObject;
class IObjectFactory;

// What the board, the holder, touch input and the play effects need of the play controller.
// The play controller implements it and hands itself down when it sets those pieces up; they
// keep a non-owning pointer that stays valid for their whole life. Main thread only.
class IGameController {
 public:
  virtual ~IGameController() = default;

  // The camera that looks at the board; ray casts and screen conversions go through it.
  virtual engine::Camera* CameraGameplay() const = 0;
  // The factory that makes and takes back board objects.
  virtual IObjectFactory* GFactory() const = 0;
  virtual void SetGFactory(IObjectFactory* factory) = 0;
  // The attempt has ended (won, lost, or waiting for a revive).
  virtual bool IsOver() const = 0;
  // Play is paused (menu, popup, booster introduction).
  virtual bool IsPause() const = 0;
  // A touch was released on `objSelected`, a board object; the controller decides whether it
  // goes to the holder.
  virtual void SelectObject3D(GObject* objSelected) = 0;
};

}  // namespace Game
