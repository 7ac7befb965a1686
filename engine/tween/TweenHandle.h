#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/tween/TweenBase.h"

namespace engine {

class SceneObject;
class Component;

// The game's hold on a tween. It does not keep the tween alive: once the tween has ended
// (completed, killed, or its target died) every query answers "not active" and every
// command does nothing, so a handle may outlive its tween safely. Settings chain
// (`DoMove(t, p, 0.3f).SetEase(Ease::InBack).OnComplete(cb)`) and belong before the tween
// starts playing, that is, in the frame that made it.
template <class Self>
class TweenHandleBase {
 public:
  TweenHandleBase() = default;
  explicit TweenHandleBase(const std::shared_ptr<TweenBase>& tween) : _tween(tween) {}

  Self& SetEase(Ease ease) {
    return With([&](TweenBase& t) { t.EaseType = ease; });
  }
  // Back curves' overshoot and elastic curves' amplitude; elastic period (0: default).
  Self& SetEase(Ease ease, float overshoot, float period = 0) {
    return With([&](TweenBase& t) {
      t.EaseType = ease;
      t.Overshoot = overshoot;
      t.Period = period;
    });
  }
  // Seconds before the tween starts (and reads its start value).
  Self& SetDelay(float seconds) {
    return With([&](TweenBase& t) { t.Delay = seconds; });
  }
  // `loops` runs in all (-1: for ever); Yoyo plays every other loop backwards.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
    return With([&](TweenBase& t) {
      t.Loops = loops == 0 ? 1 : loops;
      t.Looping = type;
    });
  }
  // The end value is an offset from the start value.
  Self& SetRelative(bool relative = true) {
    return With([&](TweenBase& t) { t.Relative = relative; });
  }
  // Plays by unscaled (real) time, on while the time scale is 0.
  Self& SetUnscaledTime(bool unscaled = true) {
    return With([&](TweenBase& t) { t.UnscaledTime = unscaled; });
  }
  // Ties the tween to an object: it ends, touching nothing, once the object is destroyed,
  // and KillTweensOf(object) finds it.
  Self& SetTarget(const SceneObject* object);
  // Jumps to the end value now and plays back to the current value (with SetRelative
  // before it, from current + end).
  Self& From() {
    return With([&](TweenBase& t) { t.MakeFrom(); });
  }
  Self& OnStart(std::function<void()> cb) {
    return With([&](TweenBase& t) { t.OnStart = std::move(cb); });
  }
  // Runs after every step that moved the tween.
  Self& OnUpdate(std::function<void()> cb) {
    return With([&](TweenBase& t) { t.OnUpdate = std::move(cb); });
  }
  Self& OnComplete(std::function<void()> cb) {
    return With([&](TweenBase& t) { t.OnComplete = std::move(cb); });
  }

  void Pause() {
    With([](TweenBase& t) { t.SetPlaying(false); });
  }
  void Play() {
    With([](TweenBase& t) { t.SetPlaying(true); });
  }
  // Ends the tween; with `complete` it first jumps to its end and runs OnComplete.
  void Kill(bool complete = false) {
    With([&](TweenBase& t) { t.Kill(complete); });
  }
  // Jumps to the end and runs OnComplete (and, with `withCallbacks`, a sequence's callbacks
  // still ahead); the tween then ends.
  void Complete(bool withCallbacks = false) {
    With([&](TweenBase& t) { t.Complete(withCallbacks); });
  }
  // Moves to `seconds` into the timeline; the value follows, callbacks on the way run only
  // when asked.
  void Goto(float seconds, bool callbacks = false) {
    With([&](TweenBase& t) { t.Goto(seconds, callbacks); });
  }

  bool IsActive() const {
    auto t = _tween.lock();
    return t && t->IsActive();
  }
  bool IsPlaying() const {
    auto t = _tween.lock();
    return t && t->IsPlaying();
  }
  bool IsComplete() const {
    auto t = _tween.lock();
    return t && t->IsComplete();
  }
  // Seconds of one loop; 0 once the tween is gone.
  float Duration() const {
    auto t = _tween.lock();
    return t ? t->Duration : 0.0f;
  }
  // Seconds played, delay excluded; 0 once the tween is gone.
  float Elapsed() const {
    auto t = _tween.lock();
    return t ? static_cast<float>(t->Elapsed()) : 0.0f;
  }
  bool IsValid() const { return !_tween.expired(); }
  explicit operator bool() const { return IsActive(); }

  // The tween itself, while it exists; for the engine's own composition (sequences).
  std::shared_ptr<TweenBase> Lock() const { return _tween.lock(); }

 protected:
  template <class F>
  Self& With(F&& f) {
    if (auto t = _tween.lock()) f(*t);
    return static_cast<Self&>(*this);
  }
  std::weak_ptr<TweenBase> _tween;
};

// A handle to any tween: a value tween, a path or a sequence.
class TweenHandle : public TweenHandleBase<TweenHandle> {
 public:
  using TweenHandleBase<TweenHandle>::TweenHandleBase;
};

// Sets the target from an object (null clears it).
void SetTweenTarget(TweenBase& tween, const SceneObject* object);

template <class Self>
Self& TweenHandleBase<Self>::SetTarget(const SceneObject* object) {
  return With([&](TweenBase& t) { SetTweenTarget(t, object); });
}

}  // namespace engine
