#pragma once

#include <cmath>
#include <functional>
#include <utility>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/tween/TweenBase.h"

namespace engine {

// Interpolation of the value types tweens support; `t` may leave [0, 1] (back, elastic).
struct TweenLerp {
  static float Of(float a, float b, float t) { return a + (b - a) * t; }
  static int Of(int a, int b, float t) {
    return static_cast<int>(std::lround(static_cast<double>(a) + (b - a) * static_cast<double>(t)));
  }
  static Vector3 Of(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  static Color Of(const Color& a, const Color& b, float t) {
    return {Of(a.r, b.r, t), Of(a.g, b.g, t), Of(a.b, b.b, t), Of(a.a, b.a, t)};
  }
  static float Add(float a, float b) { return a + b; }
  static int Add(int a, int b) { return a + b; }
  static Vector3 Add(const Vector3& a, const Vector3& b) { return a + b; }
  static Color Add(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
  }
};

// A tween of one value read and written through a getter and a setter (float, int,
// Vector3 or Color). The start value is read when the tween starts (after its delay, or
// when its sequence reaches it); a relative tween's end is start + end.
template <class T>
class ValueTween : public TweenBase {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(T)>;

  ValueTween(Getter getter, Setter setter, T end, float duration)
      : _get(std::move(getter)), _set(std::move(setter)), _start(end), _end(end) {
    Duration = duration;
  }

  void MakeFrom() override {
    if (IsStarted() || _fromApplied) return;
    if (TweenTarget.IsSet() && !TweenTarget.IsAlive()) return;
    T current = _get();
    _start = Relative ? TweenLerp::Add(current, _end) : _end;
    _end = current;
    _fromApplied = true;
    _set(_start);
  }

  const T& StartValue() const { return _start; }
  const T& EndValue() const { return _end; }

 protected:
  void Startup() override {
    if (_fromApplied) return;
    _start = _get();
    if (Relative) _end = TweenLerp::Add(_start, _end);
    AdjustEnd(_start, _end);
  }
  // A hook for tweens whose end needs to be adjusted once the start is known.
  virtual void AdjustEnd(const T& /*start*/, T& /*end*/) {}

  void ApplyLoop(int loop, double /*fromTime*/, double loopTime, bool /*callbacks*/) override {
    double p = Duration > 0 ? loopTime / Duration : 1.0;
    if (IsBackwardLoop(loop)) p = 1.0 - p;
    _set(TweenLerp::Of(_start, _end, EasedProgress(static_cast<float>(p))));
  }

 private:
  Getter _get;
  Setter _set;
  T _start;
  T _end;
  bool _fromApplied = false;
};

// A tween of Euler angles in degrees that turns each axis the short way round (never more
// than 180 degrees), unless it is relative.
class EulerTween : public ValueTween<Vector3> {
 public:
  using ValueTween<Vector3>::ValueTween;

 protected:
  void AdjustEnd(const Vector3& start, Vector3& end) override {
    if (Relative) return;
    for (int i = 0; i < 3; ++i) {
      float d = std::fmod(end[i] - start[i], 360.0f);
      if (d > 180) d -= 360;
      if (d < -180) d += 360;
      end[i] = start[i] + d;
    }
  }
};

}  // namespace engine
