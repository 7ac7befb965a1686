/*
 * Plays pooled visual effects on tweens and keeps a record of each one while it runs. A Play
 * method takes an object from its pool, builds a tween, registers both with Track and hooks the
 * tween's completion to Finish, which drops the record, returns the object and then runs the
 * caller's callback. StopAllEffects and OnDestroy kill the tweens instead, so Finish is not
 * reached. The pools exist from Awake on, and the records in _running are matched by number, not
 * by position.
 */
#include "src/gameplay/EffectManager.h"

#include <algorithm>
#include <utility>

#include "engine/camera/Camera.h"
#include "engine/canvas/Canvas.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/FieldVisitor.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"
#include "src/gameplay/GObject.h"
#include "src/util/MathUtils.h"

namespace Game {

namespace {
// Set by Awake. A manager clears it only while it still points to itself: if A awakes and then B,
// the end of A leaves B in place.
EffectManager* g_instance = nullptr;

void PlayParticles(engine::SceneObject& effect) {
  for (auto* burst : effect.GetComponentsInChildren<engine::ParticleBurst>(true)) burst->Play();
}

void StopParticles(engine::SceneObject& effect) {
  for (auto* burst : effect.GetComponentsInChildren<engine::ParticleBurst>(true)) burst->Stop();
}
}  // namespace

EffectManager::~EffectManager() {
  if (g_instance == this) g_instance = nullptr;
}

EffectManager* EffectManager::Instance() {
  return g_instance;
}

// The templates must be filled in before Awake runs, because Awake hands them to the pools.
void EffectManager::Fields(engine::FieldVisitor& v) {
  v.Ref("_tranCollectEffect", _tranCollectEffect);
  v.Ref("_tranHintEffect", _tranHintEffect);
  v.Ref("_tranBonusTimeEffect", _tranBonusTimeEffect);
  v.Ref("_tranSprite", _tranSprite);
  v.Ref("_tranStar", _tranStar);
  v.Ref("_highlightSelect", _highlightSelect);
  v.Ref("_canvasEffects", _canvasEffects);
}

void EffectManager::Awake() {
  g_instance = this;
  _poolCollectEffects = std::make_unique<Pool>(_tranCollectEffect);
  _poolHintEffects = std::make_unique<Pool>(_tranHintEffect);
  _poolBonusTimeEffects = std::make_unique<Pool>(_tranBonusTimeEffect);
  _poolSprites = std::make_unique<Pool>(_tranSprite);
  _poolStars = std::make_unique<Pool>(_tranStar);
}

// Unlike StopAllEffects, this returns nothing to the pools, since the pooled objects are going
// away too.
void EffectManager::OnDestroy() {
  // The effects' objects die with this tree; the tweens and their callbacks must not run on.
  for (Running& effect : _running) effect.Tween.Kill(false);
  _running.clear();
  if (g_instance == this) g_instance = nullptr;
}

void EffectManager::Setup(IGameController* controller) {
  _gameController = controller;
}

void EffectManager::SetCameraUI(engine::Camera* camera) {
  if (!_canvasEffects) return;
  if (camera) {
    _canvasEffects->Mode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    _canvasEffects->WorldCamera = &camera->Object();
    _canvasEffects->PlaneDistance = 0;
  } else {
    _canvasEffects->Mode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
    _canvasEffects->WorldCamera = nullptr;
  }
}

// Null before Awake, while the pools are not made, and for a value outside the enumeration;
// callers check for it.
EffectManager::Pool* EffectManager::PoolOf(Kind kind) {
  switch (kind) {
    case Kind::CollectEffect:
      return _poolCollectEffects.get();
    case Kind::HintEffect:
      return _poolHintEffects.get();
    case Kind::BonusTimeEffect:
      return _poolBonusTimeEffects.get();
    case Kind::Sprite:
      return _poolSprites.get();
    case Kind::Star:
      return _poolStars.get();
  }
  return nullptr;
}

// The cast only gives access to the non-const PoolOf; nothing is changed through it.
size_t EffectManager::StoredCount(Kind kind) const {
  Pool* pool = const_cast<EffectManager*>(this)->PoolOf(kind);
  return pool ? pool->Count() : 0;
}

engine::SceneObject* EffectManager::Template(Kind kind) const {
  switch (kind) {
    case Kind::CollectEffect:
      return _tranCollectEffect;
    case Kind::HintEffect:
      return _tranHintEffect;
    case Kind::BonusTimeEffect:
      return _tranBonusTimeEffect;
    case Kind::Sprite:
      return _tranSprite;
    case Kind::Star:
      return _tranStar;
  }
  return nullptr;
}

// Running effects keep an object's id instead of a pointer, since the object may be destroyed
// while its tween runs. Looking the id up again gives null in that case.
engine::SceneObject* EffectManager::Alive(engine::ObjectId id) const {
  engine::SceneObject* object = GetWorld().FindById(id);
  return object && !object->IsDestroyed() ? object : nullptr;
}

// Callers must be ready for null: they then return at once, with no record made and no landing
// callback run.
engine::SceneObject* EffectManager::Take(Kind kind, const engine::Vector3& position) {
  Pool* pool = PoolOf(kind);
  engine::SceneObject* effect = pool ? pool->Get() : nullptr;
  if (!effect) {
    engine::Log::Error("EffectManager: no effect of kind {} to play", static_cast<int>(kind));
    return nullptr;
  }
  engine::SceneObject* sample = Template(kind);
  engine::Transform& t = effect->GetTransform();
  // Only an object that sits under another parent is moved. Parent and scale are settled first and
  // the position is set last, so the effect starts at the place asked for.
  if (sample && t.Parent() != sample->GetTransform().Parent())
    t.SetParent(sample->GetTransform().Parent(), false);
  // A reused effect may have been stopped half way; it starts from the template's look.
  if (sample) t.SetLocalScale(sample->GetTransform().LocalScale());
  t.SetPosition(position);
  return effect;
}

// Adds the record that Finish and StopAllEffects work from. Numbers start at 1 and go up by one
// for each effect, so a late completion cannot be taken for a newer effect's. An effect without an
// object of its own stores object id 0.
uint64_t EffectManager::Track(Kind kind, bool pooled, engine::TweenHandle tween,
                              engine::SceneObject* object) {
  Running effect;
  effect.Id = _nextId++;
  effect.EffectKind = kind;
  effect.Pooled = pooled;
  effect.Tween = std::move(tween);
  effect.Object = object ? object->Id() : 0;
  _running.push_back(std::move(effect));
  return _running.back().Id;
}

// Does nothing for the hint lift, whose objects belong to the board, or for an object that has
// died. Particles stop before the object is stored, so it does not wait in the pool with a burst
// still playing.
void EffectManager::Release(const Running& effect) {
  if (!effect.Pooled) return;
  engine::SceneObject* object = Alive(effect.Object);
  if (!object) return;
  StopParticles(*object);
  if (Pool* pool = PoolOf(effect.EffectKind)) pool->Store(object);
}

void EffectManager::Finish(uint64_t id, const std::function<void()>& callback) {
  auto it =
      std::find_if(_running.begin(), _running.end(), [&](const Running& e) { return e.Id == id; });
  if (it == _running.end()) return;  // stopped in the meantime
  // The record is moved out and erased before anything else runs: a callback that starts an effect
  // adds to _running, which may reallocate and would leave `it` dangling.
  Running effect = std::move(*it);
  _running.erase(it);
  Release(effect);
  // Last: the callback may start new effects or stop them all.
  if (callback) callback();
}

void EffectManager::PlayCollectEffect(const engine::Vector3& position) {
  engine::SceneObject* effect = Take(Kind::CollectEffect, position);
  if (!effect) return;
  engine::Transform& t = effect->GetTransform();
  // Replaces the template's scale that Take has just set, so the growth to 1 starts from 0.7.
  t.SetLocalScale(engine::Vector3(CollectEffectStartScale));
  PlayParticles(*effect);
  engine::TweenHandle tween = engine::DoScale(t, 1.0f, CollectEffectSeconds);
  // Tracked before the completion is hooked up, because the callback needs the number to find its
  // record.
  const uint64_t id = Track(Kind::CollectEffect, true, tween, effect);
  tween.OnComplete([this, id] { Finish(id, {}); });
}

void EffectManager::PlayEffectAddStar(float delay, const engine::Vector3& begin,
                                      const engine::Vector3& end,
                                      std::function<void()> onComplete) {
  engine::SceneObject* star = Take(Kind::Star, begin);
  if (!star) return;
  engine::Transform& t = star->GetTransform();
  // Scale 0 keeps the star out of sight during its delay. A delay of 0.5 s gives a landing at 0.5
  // + 0.3 + 2.0 = 2.8 s; a negative delay counts as 0.
  t.SetLocalScale(engine::Vector3(0));
  engine::Sequence sequence = engine::Tween::Sequence();
  sequence.Append(engine::DoScale(t, 1.0f, StarScaleSeconds))
      .Append(engine::DoPath(t, MathUtils::GetPaths(begin, end, StarPathDelta), StarPathSeconds))
      .SetDelay(std::max(0.0f, delay))
      .SetEase(engine::Ease::OutBack)
      .SetTarget(star);
  // The eased timeline may reach the end of the curve early; the star lands when the
  // timeline itself ends, StarFlightSeconds after its delay.
  const uint64_t id = Track(Kind::Star, true, sequence, star);
  sequence.OnComplete([this, id, cb = std::move(onComplete)] { Finish(id, cb); });
}

void EffectManager::PlayBonusTimeEffect(const engine::Vector3& pos, const engine::Vector3& target,
                                        std::function<void()> onComplete) {
  engine::SceneObject* effect = Take(Kind::BonusTimeEffect, pos);
  if (!effect) return;
  engine::Transform& t = effect->GetTransform();
  PlayParticles(*effect);
  // Three steps run one after another: 1.0 s up to scale 1.5, 0.3 s down to 1 and 0.6 s along the
  // curve, 1.9 s in all. The growth starts from the template's scale, as set by Take.
  engine::Sequence sequence = engine::Tween::Sequence();
  sequence.Append(engine::DoScale(t, 1.5f, BonusTimeGrowSeconds))
      .Append(engine::DoScale(t, 1.0f, BonusTimeSettleSeconds))
      .Append(engine::DoPath(t, MathUtils::GetPaths(pos, target, BonusTimePathDelta),
                             BonusTimePathSeconds))
      .SetEase(engine::Ease::OutBack)
      .SetTarget(effect);
  const uint64_t id = Track(Kind::BonusTimeEffect, true, sequence, effect);
  sequence.OnComplete([this, id, cb = std::move(onComplete)] { Finish(id, cb); });
}

void EffectManager::PlayHintEffect(const std::vector<GObject*>& hintObjects,
                                   std::function<void()> cb) {
  engine::Sequence sequence = engine::Tween::Sequence();
  bool first = true;
  for (GObject* obj : hintObjects) {
    if (!obj || obj->Object().IsDestroyed()) continue;
    obj->EnableHighlight(true);
    engine::Transform& t = obj->GetTransform();
    const engine::Vector3 p = t.Position();
    // The target is an absolute height: an object at y = 0.5 rises by 1.5, one at y = 1.5 by 0.5.
    // Its x and z are read once, here.
    engine::TweenHandle lift = engine::DoMove(t, {p.x, HintLiftHeight, p.z}, HintLiftSeconds);
    // The first lift opens the timeline and the others join it, so three objects take 0.5 s
    // together, not 1.5 s in a row.
    if (first)
      sequence.Append(lift);
    else
      sequence.Join(lift);
    first = false;
  }
  // Tied to the manager: a lift whose board objects die still ends, and one whose manager
  // dies never calls back.
  sequence.SetTarget(&Object());
  // Recorded as not pooled and without an object, so ending the lift only drops the record. The
  // highlights switched on above are not switched off here or in StopAllEffects.
  const uint64_t id = Track(Kind::HintEffect, false, sequence, nullptr);
  sequence.OnComplete([this, id, cb = std::move(cb)] { Finish(id, cb); });
}

void EffectManager::HighlightObjectOnBoard(const engine::Vector3& position) {
  if (!_highlightSelect) {
    engine::Log::Error("EffectManager: no highlight ring");
    return;
  }
  // Shown before it is moved: the first activation wakes its rectangle, which takes the
  // place it finds then as laid out, so a move made before it would be undone by the next
  // canvas pass.
  _highlightSelect->SetActive(true);
  _highlightSelect->GetTransform().SetPosition(position);
}

void EffectManager::HideHighlightSelect() {
  if (_highlightSelect) _highlightSelect->SetActive(false);
}

void EffectManager::StopAllEffects() {
  // Taken out first: a kill may not call back, but a later Play from elsewhere in this
  // frame must not find these records.
  std::vector<Running> running = std::move(_running);
  // A moved-from vector is valid but its contents are unspecified; clearing makes it surely empty.
  _running.clear();
  for (Running& effect : running) {
    // The tween is killed before the object goes back, or it would go on moving something the pool
    // may hand out again. When this runs inside an effect's callback, Finish has already removed
    // that effect's record, so its object is not stored twice.
    effect.Tween.Kill(false);
    Release(effect);
  }
  HideHighlightSelect();
}

}  // namespace Game
