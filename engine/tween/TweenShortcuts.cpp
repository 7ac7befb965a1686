/*
 * Builds the ready-made tweens for transforms and colour targets. Each factory wraps a getter and
 * a setter in a value or path tween, then passes it through OnObject or OnColorTarget, which
 * choose the world, set the target and add the tween to that world's Tweener. The Tweener's list
 * holds the owning pointer, while the caller gets a weak handle. The getters and setters keep
 * plain references to the transform or colour target, so the tween's target is what stops them
 * from being called after the object is gone.
 */
#include "engine/tween/TweenShortcuts.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/IColorTarget.h"
#include "engine/tween/PathTween.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/ValueTween.h"

namespace engine {
namespace {

// Registers a tween of `transform` on its object's world, targeting the object.
TweenHandle OnObject(Transform& transform, std::shared_ptr<TweenBase> tween) {
  // The target has to be set here because the callbacks hold `transform` by reference: a tween
  // whose target is dead ends without calling them. Without the Add, the last owning pointer would
  // go when this function returns, and the handle would be expired from the start.
  SceneObject& object = transform.Object();
  SetTweenTarget(*tween, &object);
  Tweener::Of(object.GetWorld()).Add(tween);
  return TweenHandle(tween);
}

// T picks how the end value is treated once the start is known: the default keeps it as given,
// while EulerTween shifts each axis to the short way round.
template <class T = ValueTween<Vector3>>
TweenHandle Vector(Transform& transform, std::function<Vector3()> get,
                   std::function<void(Vector3)> set, const Vector3& end, float duration) {
  return OnObject(transform, std::make_shared<T>(std::move(get), std::move(set), end, duration));
}

TweenHandle Path(Transform& transform, std::function<Vector3()> get,
                 std::function<void(Vector3)> set, const std::vector<Vector3>& points,
                 float duration, int resolution) {
  std::vector<BezierPath::Segment> segments;
  // Six points make two segments, from indices 0 to 2 and 3 to 5. With seven, no segment is built
  // at all, yet the tween is still registered, so the caller gets a handle as usual and its
  // callbacks and duration still count. An empty list passes this test and logs nothing.
  if (points.size() % 3 != 0) {
    Log::Error("DoPath on '{}': {} points is not a whole number of segments (3 points each)",
               transform.Object().Name(), points.size());
  } else {
    for (size_t i = 0; i < points.size(); i += 3)
      segments.push_back({points[i], points[i + 1], points[i + 2]});
  }
  return OnObject(transform,
                  std::make_shared<PathTween>(std::move(get), std::move(set), std::move(segments),
                                              duration, resolution));
}

}  // namespace

// The position is not read here but when the tween starts. An object at x = 0 with a one second
// delay that is moved to x = 2 in the meantime sets off from 2.
TweenHandle DoMove(Transform& t, const Vector3& end, float duration) {
  return Vector(
      t, [&t] { return t.Position(); }, [&t](Vector3 v) { t.SetPosition(v); }, end, duration);
}

TweenHandle DoLocalMove(Transform& t, const Vector3& end, float duration) {
  return Vector(
      t, [&t] { return t.LocalPosition(); }, [&t](Vector3 v) { t.SetLocalPosition(v); }, end,
      duration);
}

TweenHandle DoMoveX(Transform& t, float end, float duration) {
  auto tween = std::make_shared<ValueTween<float>>([&t] { return t.Position().x; },
                                                   [&t](float x) {
                                                     // Reads the whole position again on every step and
                                                     // replaces only x, so a DoMoveY or other code can
                                                     // move the remaining axes at the same time. From x =
                                                     // 1 to 5, an eased progress of 0.5 writes x = 3 and
                                                     // leaves y and z as they are at that moment.
                                                     Vector3 p = t.Position();
                                                     p.x = x;
                                                     t.SetPosition(p);
                                                   },
                                                   end, duration);
  return OnObject(t, tween);
}

TweenHandle DoMoveY(Transform& t, float end, float duration) {
  auto tween = std::make_shared<ValueTween<float>>([&t] { return t.Position().y; },
                                                   [&t](float y) {
                                                     Vector3 p = t.Position();
                                                     p.y = y;
                                                     t.SetPosition(p);
                                                   },
                                                   end, duration);
  return OnObject(t, tween);
}

// From 350 to 10 degrees the difference is -340, which EulerTween turns into +20, so the axis runs
// from 350 to 370 instead of back through 180. The setter can therefore receive angles outside 0
// to 360.
TweenHandle DoRotate(Transform& t, const Vector3& end, float duration) {
  return Vector<EulerTween>(
      t, [&t] { return t.EulerAngles(); }, [&t](Vector3 v) { t.SetEulerAngles(v); }, end, duration);
}

TweenHandle DoLocalRotate(Transform& t, const Vector3& end, float duration) {
  return Vector<EulerTween>(
      t, [&t] { return t.LocalEulerAngles(); }, [&t](Vector3 v) { t.SetLocalEulerAngles(v); }, end,
      duration);
}

TweenHandle DoScale(Transform& t, const Vector3& end, float duration) {
  return Vector(
      t, [&t] { return t.LocalScale(); }, [&t](Vector3 v) { t.SetLocalScale(v); }, end, duration);
}

TweenHandle DoScale(Transform& t, float end, float duration) {
  return DoScale(t, Vector3(end), duration);
}

TweenHandle DoPath(Transform& t, const std::vector<Vector3>& points, float duration,
                   int resolution) {
  return Path(
      t, [&t] { return t.Position(); }, [&t](Vector3 v) { t.SetPosition(v); }, points, duration,
      resolution);
}

TweenHandle DoLocalPath(Transform& t, const std::vector<Vector3>& points, float duration,
                        int resolution) {
  return Path(
      t, [&t] { return t.LocalPosition(); }, [&t](Vector3 v) { t.SetLocalPosition(v); }, points,
      duration, resolution);
}

namespace {
// Registers a colour tween, targeting `target` when it is a component.
TweenHandle OnColorTarget(IColorTarget& target, std::shared_ptr<TweenBase> tween) {
  // The current world serves only targets that are not components. These get no TweenTarget, so
  // nothing ends the tween when they go: they must outlive it, or the caller must kill it first.
  World* world = World::Current();
  if (auto* component = dynamic_cast<Component*>(&target)) {
    world = &component->GetWorld();
    // Filled in directly because SetTweenTarget takes only an object, and the tween must also end
    // when this one component goes.
    tween->TweenTarget = {world, component->Object().Id(), component};
  }
  VELMOTH_ASSERT(world != nullptr, "tweens need a current world");
  Tweener::Of(*world).Add(tween);
  return TweenHandle(tween);
}
}  // namespace

// Writes all four channels on each step, so if a DoFade runs on the same target, whichever is
// ticked later decides the alpha.
TweenHandle DoColor(IColorTarget& target, const Color& end, float duration) {
  return OnColorTarget(target, std::make_shared<ValueTween<Color>>(
                                   [&target] { return target.TweenColor(); },
                                   [&target](Color c) { target.SetTweenColor(c); }, end, duration));
}

// Fading from alpha 0.8 to 0, an eased progress of 0.25 writes 0.8 + (0 - 0.8) * 0.25 = 0.6.
TweenHandle DoFade(IColorTarget& target, float endAlpha, float duration) {
  // Only alpha moves; the rest of the colour is read fresh each step, so other changes to
  // it survive the fade.
  return OnColorTarget(
      target, std::make_shared<ValueTween<float>>([&target] { return target.TweenColor().a; },
                                                  [&target](float a) {
                                                    Color c = target.TweenColor();
                                                    c.a = a;
                                                    target.SetTweenColor(c);
                                                  },
                                                  endAlpha, duration));
}

}  // namespace engine
