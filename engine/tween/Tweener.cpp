/*
 * Keeps a world's tweens alive and moves them once per frame. New tweens go straight to the main
 * list, or to a waiting list while a pass runs; after the pass, ended and nested ones are dropped
 * and the waiting ones join. Tweens that a sequence has taken over are skipped throughout, as
 * their sequence moves them.
 */
#include "engine/tween/Tweener.h"

#include <algorithm>

#include "engine/scene/World.h"
#include "engine/tween/TweenBase.h"

namespace engine {

Tweener::~Tweener() {
  // Sequences release their members as they go; keep the list stable while they do.
  auto tweens = std::move(_tweens);
  auto added = std::move(_added);
  tweens.clear();
  added.clear();
}

Tweener& Tweener::Of(World& world) {
  return world.System<Tweener>();
}

void Tweener::Add(std::shared_ptr<TweenBase> tween) {
  if (!tween) return;
  (_ticking ? _added : _tweens).push_back(std::move(tween));
}

void Tweener::OnTweens(float deltaTime, float unscaledDeltaTime) {
  _ticking = true;
  size_t count = _tweens.size();
  for (size_t i = 0; i < count; ++i) {
    // A reference stays valid: additions during the pass go to _added.
    TweenBase& t = *_tweens[i];
    if (t.IsNested() || !t.IsActive()) continue;
    t.Update(t.UnscaledTime ? unscaledDeltaTime : deltaTime);
  }
  // Cleared before the sweep and the merge. Until then nothing may be erased from the list, as the
  // loop above walks it by index up to a saved count.
  _ticking = false;
  Sweep();
  for (auto& t : _added) _tweens.push_back(std::move(t));
  _added.clear();
}

void Tweener::Sweep() {
  // Members of sequences belong to their sequence from now on.
  std::erase_if(_tweens, [](const auto& t) { return t->IsNested() || !t->IsActive(); });
}

int Tweener::KillTweensOf(const SceneObject* target, bool complete) {
  int killed = 0;
  for (auto* list : {&_tweens, &_added}) {
    for (size_t i = 0; i < list->size(); ++i) {
      // A copy, because Kill with `complete` can run callbacks: one that creates a tween may
      // reallocate the list, and the copy keeps this tween alive meanwhile.
      auto t = (*list)[i];
      if (t->IsNested() || !t->IsActive() || !t->TweenTarget.Matches(target)) continue;
      t->Kill(complete);
      ++killed;
    }
  }
  if (!_ticking) Sweep();
  return killed;
}

int Tweener::KillAll(bool complete) {
  int killed = 0;
  for (auto* list : {&_tweens, &_added}) {
    for (size_t i = 0; i < list->size(); ++i) {
      auto t = (*list)[i];
      if (t->IsNested() || !t->IsActive()) continue;
      t->Kill(complete);
      ++killed;
    }
  }
  if (!_ticking) Sweep();
  return killed;
}

size_t Tweener::ActiveCount() const {
  size_t n = 0;
  for (auto* list : {&_tweens, &_added})
    for (const auto& t : *list)
      if (!t->IsNested() && t->IsActive()) ++n;
  return n;
}

}  // namespace engine
