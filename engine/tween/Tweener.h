#pragma once

#include <memory>
#include <vector>

#include "engine/scene/WorldSystem.h"

namespace engine {

class World;
class SceneObject;
class TweenBase;

// The per-world system that plays tweens: created on first use by World::System<Tweener>()
// (the tween factories do so), it advances every top-level tween once per frame in the
// frame loop's tween phase (after routines, before LateUpdate), by scaled frame time or,
// for tweens that ask for it, unscaled time. A tween created before the tween phase of a
// frame advances in that phase by the frame's time; one created during the phase (in a
// tween callback) first advances in the next frame. Dies with its world, after every object.
class Tweener : public WorldSystem {
 public:
  explicit Tweener(World& world) : _world(world) {}
  ~Tweener() override;

  // The tweener of `world`, created when missing.
  static Tweener& Of(World& world);

  // Takes a new tween into the play list; called by the factories.
  void Add(std::shared_ptr<TweenBase> tween);
  // Kills the top-level tweens whose target is `target` (jumping them to their end first
  // when `complete`); returns how many.
  int KillTweensOf(const SceneObject* target, bool complete = false);
  int KillAll(bool complete = false);
  // Top-level tweens that are still active (playing, paused or waiting for their delay).
  size_t ActiveCount() const;

  World& GetWorld() const { return _world; }

  void OnTweens(float deltaTime, float unscaledDeltaTime) override;

 private:
  void Sweep();

  World& _world;
  std::vector<std::shared_ptr<TweenBase>> _tweens;
  std::vector<std::shared_ptr<TweenBase>> _added;
  bool _ticking = false;
};

}  // namespace engine
