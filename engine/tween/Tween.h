#pragma once

#include <functional>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class World;
class SceneObject;

// Makes tweens of plain values and sequences on the current world's Tweener (main thread).
// A new tween plays from the frame's tween phase on with the default ease (out-quad) and
// ends by itself when complete. The getter and setter are called only while the tween runs;
// when they reach into an object, SetTarget it so that the tween stops with the object.
class Tween {
 public:
  static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end,
                        float duration);
  // Values are rounded to the nearest integer; an int tween from 0 to 1 over d seconds is
  // also a plain delay (OnComplete runs once, d seconds on).
  static TweenHandle To(std::function<int()> getter, std::function<void(int)> setter, int end,
                        float duration);
  static TweenHandle To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                        const Vector3& end, float duration);
  static TweenHandle To(std::function<Color()> getter, std::function<void(Color)> setter,
                        const Color& end, float duration);
  // An empty sequence to fill in this frame.
  static engine::Sequence Sequence();
  // Kills the top-level tweens of the current world that target `object`; returns how many.
  static int KillTweensOf(const SceneObject* object, bool complete = false);
  static int KillAll(bool complete = false);
};

}  // namespace engine
