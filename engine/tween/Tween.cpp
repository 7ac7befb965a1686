/*
 * Creates value tweens and sequences and hands them to the Tweener of the current world, returning
 * handles to them. The To overloads differ only in value type and share Make. Creating needs a
 * current world, while the kill functions treat a missing object, world or tweener as nothing to
 * kill and return 0.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Assert.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/SequenceTween.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/ValueTween.h"

namespace engine {
namespace {

Tweener& CurrentTweener() {
  World* world = World::Current();
  VELMOTH_ASSERT(world != nullptr, "tweens need a current world");
  return Tweener::Of(*world);
}

template <class T>
TweenHandle Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  // Checked here because the tween calls both functions later, far from the code that passed them
  // in.
  VELMOTH_ASSERT(getter && setter, "a value tween needs a getter and a setter");
  auto tween = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
  CurrentTweener().Add(tween);
  return TweenHandle(tween);
}

}  // namespace

void SetTweenTarget(TweenBase& tween, const SceneObject* object) {
  // Without an object the target is cleared, and a target without a world always counts as alive.
  if (!object) {
    tween.TweenTarget = {};
    return;
  }
  // The object is remembered by world and id, so it can be looked up again after it is destroyed.
  // The null part ties the tween to the whole object, not to one component.
  tween.TweenTarget = {&object->GetWorld(), object->Id(), nullptr};
}

TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                      float duration) {
  return Make<float>(std::move(getter), std::move(setter), end, duration);
}

TweenHandle Tween::To(std::function<int()> getter, std::function<void(int)> setter, int end,
                      float duration) {
  return Make<int>(std::move(getter), std::move(setter), end, duration);
}

TweenHandle Tween::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                      const Vector3& end, float duration) {
  return Make<Vector3>(std::move(getter), std::move(setter), end, duration);
}

TweenHandle Tween::To(std::function<Color()> getter, std::function<void(Color)> setter,
                      const Color& end, float duration) {
  return Make<Color>(std::move(getter), std::move(setter), end, duration);
}

// The return type is qualified because inside Tween the name Sequence means this method.
engine::Sequence Tween::Sequence() {
  auto sequence = std::make_shared<SequenceTween>();
  CurrentTweener().Add(sequence);
  return engine::Sequence(sequence);
}

int Tween::KillTweensOf(const SceneObject* object, bool complete) {
  if (!object) return 0;
  // Searches the object's own world, which need not be the current one.
  auto* tweener = object->GetWorld().FindSystem<Tweener>();
  return tweener ? tweener->KillTweensOf(object, complete) : 0;
}

int Tween::KillAll(bool complete) {
  World* world = World::Current();
  if (!world) return 0;
  auto* tweener = world->FindSystem<Tweener>();
  return tweener ? tweener->KillAll(complete) : 0;
}

}  // namespace engine
