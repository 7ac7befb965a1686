#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/tween/TweenHandle.h"
#include "src/core/ObjectPool.h"

namespace engine {
class Camera;
class Canvas;
class SceneObject;
}  // namespace engine

namespace Game {

class GObject;
class IGameController;

// The short visual effects of a level: the burst where a group is collected, stars flying to
// the star counter, the clock flying to the countdown, the lift of hinted objects and the
// tutorial's highlight ring. It sits on the root of the effect asset ("Gameplay/EffectManager"),
// which the play controller copies under itself; the last one awoken is Instance() until it is
// destroyed. Each kind of effect is a copy of an inactive template in the asset, taken from a
// pool of its own and given back when the effect ends, so a pool grows to the most effects of
// that kind out at once.
//
// Effects run on tweens. A landing callback runs once, when the effect has ended and its
// object is back in its pool. StopAllEffects() ends everything at once without running any
// callback; the play controller calls it when it loads a level and when it exits, so that no
// effect outlives its attempt. Destroying the manager does the same. Main thread only.
class EffectManager : public engine::Component {
  VELMOTH_COMPONENT(EffectManager)

 public:
  // Kinds of pooled effects, in the order of their pools.
  enum class Kind { CollectEffect, HintEffect, BonusTimeEffect, Sprite, Star };

  // Timeline of a flying star: it grows from nothing, then follows its curve.
  static constexpr float StarScaleSeconds = 0.3f;
  static constexpr float StarPathSeconds = 2.0f;
  // Seconds from a star's start (after its delay) to its landing.
  static constexpr float StarFlightSeconds = StarScaleSeconds + StarPathSeconds;
  static constexpr float StarPathDelta = -3.0f;
  // Timeline of the bonus-time clock: grow, settle, fly.
  static constexpr float BonusTimeGrowSeconds = 1.0f;
  static constexpr float BonusTimeSettleSeconds = 0.3f;
  static constexpr float BonusTimePathSeconds = 0.6f;
  static constexpr float BonusTimeFlightSeconds =
      BonusTimeGrowSeconds + BonusTimeSettleSeconds + BonusTimePathSeconds;
  static constexpr float BonusTimePathDelta = 3.0f;
  static constexpr float CollectEffectSeconds = 2.0f;
  static constexpr float CollectEffectStartScale = 0.7f;
  static constexpr float HintLiftSeconds = 0.5f;
  static constexpr float HintLiftHeight = 2.0f;

  ~EffectManager() override;

  // The manager of the effect asset in play, or null.
  static EffectManager* Instance();

  void Fields(engine::FieldVisitor& v) override;
  // Becomes Instance() and makes the pools from the templates.
  void Awake() override;
  // Ends every effect without callbacks and gives up Instance().
  void OnDestroy() override;

  // Keeps the play controller, which must outlive the manager.
  void Setup(IGameController* controller);
  IGameController* GameController() const { return _gameController; }
  // Places the effect canvas (stars, clock, ring, sprites) on the user-interface camera's
  // plane, as the screens are placed, so that positions given in that camera's world space
  // show where the screens show them. Null puts it back over the screen in pixels.
  void SetCameraUI(engine::Camera* camera);

  // A burst at a world position: starts its particles at scale 0.7, grows to 1 over 2 s,
  // then stops the particles and goes back to the pool.
  void PlayCollectEffect(const engine::Vector3& position);
  // One star from `begin` to `end` (user-interface world space): after `delay` seconds it
  // grows over 0.3 s and flies along GetPaths(begin, end, -3) over 2 s; it lands, is pooled
  // and calls `onComplete`, `delay` + 2.3 s after the call.
  void PlayEffectAddStar(float delay, const engine::Vector3& begin, const engine::Vector3& end,
                         std::function<void()> onComplete);
  // The bonus-time clock from `pos` to `target` (user-interface world space): it grows to 1.5
  // over 1 s, settles to 1 over 0.3 s and flies along GetPaths(pos, target, 3) over 0.6 s;
  // it lands, is pooled and calls `onComplete` 1.9 s after the call.
  void PlayBonusTimeEffect(const engine::Vector3& pos, const engine::Vector3& target,
                           std::function<void()> onComplete);
  // Highlights every object and lifts it to height 2 (its own x and z) over 0.5 s, all
  // together; then calls `cb` once. Destroyed objects are left out.
  void PlayHintEffect(const std::vector<GObject*>& hintObjects, std::function<void()> cb);
  // Shows the tutorial's ring at `position` (user-interface world space).
  void HighlightObjectOnBoard(const engine::Vector3& position);
  void HideHighlightSelect();

  // Ends every running effect now: their tweens are killed without callbacks, their objects
  // stop their particles and go back to their pools, and the ring is hidden. Hinted objects
  // stay where the lift left them. Safe to call at any time, also from an effect's callback.
  void StopAllEffects();

  // Effects started and not yet ended.
  size_t RunningEffects() const { return _running.size(); }
  // Elements waiting in the pool of `kind`.
  size_t StoredCount(Kind kind) const;
  engine::SceneObject* Template(Kind kind) const;
  engine::SceneObject* HighlightSelect() const { return _highlightSelect; }
  engine::Canvas* EffectCanvas() const { return _canvasEffects; }

 private:
  using Pool = ObjectPool<engine::SceneObject>;
  struct Running {
    uint64_t Id = 0;
    Kind EffectKind = Kind::CollectEffect;
    bool Pooled = false;  // false for the hint lift, which moves board objects
    engine::TweenHandle Tween;
    engine::ObjectId Object = 0;
  };

  Pool* PoolOf(Kind kind);
  // A pooled effect made active at `position` under its template's parent; null (logged)
  // without a template.
  engine::SceneObject* Take(Kind kind, const engine::Vector3& position);
  uint64_t Track(Kind kind, bool pooled, engine::TweenHandle tween, engine::SceneObject* object);
  // The effect `id` has ended by itself: it leaves the list, goes back to its pool, and then
  // `callback` runs.
  void Finish(uint64_t id, const std::function<void()>& callback);
  // Stops the particles of an effect and stores it, if it is still alive.
  void Release(const Running& effect);
  engine::SceneObject* Alive(engine::ObjectId id) const;

  engine::SceneObject* _tranCollectEffect = nullptr;
  engine::SceneObject* _tranHintEffect = nullptr;
  engine::SceneObject* _tranBonusTimeEffect = nullptr;
  engine::SceneObject* _tranSprite = nullptr;
  engine::SceneObject* _tranStar = nullptr;
  engine::SceneObject* _highlightSelect = nullptr;
  engine::Canvas* _canvasEffects = nullptr;
  std::unique_ptr<Pool> _poolCollectEffects;
  std::unique_ptr<Pool> _poolHintEffects;
  std::unique_ptr<Pool> _poolBonusTimeEffects;
  std::unique_ptr<Pool> _poolSprites;
  std::unique_ptr<Pool> _poolStars;
  IGameController* _gameController = nullptr;

  std::vector<Running> _running;
  uint64_t _nextId = 1;
};

}  // namespace Game
