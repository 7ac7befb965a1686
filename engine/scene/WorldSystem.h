#pragma once

namespace engine {

class World;

// A per-world service that takes part in the frame loop at fixed points (input, physics,
// tweens, rendering). A system is created on first use by World::System<T>() (T must be
// constructible from World&), lives as long as its world and dies after every object.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void OnInput() {}
  // `deltaTime` is the frame's scaled time.
  virtual void OnPhysics(float /*deltaTime*/) {}
  virtual void OnTweens(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
  virtual void OnRender() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
};

}  // namespace engine
