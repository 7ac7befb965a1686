#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Easing.h"

namespace engine {

class World;
class SceneObject;
class Component;
class SequenceTween;
using ObjectId = uint64_t;

// How a tween with several loops starts each loop over.
enum class LoopType : int32_t {
  Restart,  // every loop runs from the start to the end
  Yoyo,     // loops alternate forwards and backwards
};

// The timeline of one tween: a value tween, a path or a sequence. Game code holds a
// TweenHandle, never this type. A tween is created by the factories (Tween::To, DoMove,
// Tween::Sequence, ...), ticked by its world's Tweener once per frame (or moved by the
// sequence it was added to), and dies when it completes, is killed, or its target dies.
class TweenBase : public std::enable_shared_from_this<TweenBase> {
 public:
  // The object (and optionally the component) a tween works on; once it is gone the tween
  // ends without touching it again.
  struct Target {
    World* OwnerWorld = nullptr;
    ObjectId Id = 0;
    const Component* Part = nullptr;
    bool IsSet() const { return OwnerWorld != nullptr; }
    bool Matches(const SceneObject* object) const;
    bool IsAlive() const;
  };

  TweenBase() = default;
  virtual ~TweenBase() = default;
  TweenBase(const TweenBase&) = delete;
  TweenBase& operator=(const TweenBase&) = delete;

  // Settings; change them before the tween starts.
  float Duration = 0;  // seconds of one loop
  float Delay = 0;     // seconds before the first loop (top-level tweens and sequence members)
  int Loops = 1;       // -1 loops for ever
  engine::LoopType Looping = engine::LoopType::Restart;
  engine::Ease EaseType = Easing::Default;
  float Overshoot = Easing::DefaultOvershoot;
  float Period = 0;
  bool UnscaledTime = false;
  bool Relative = false;
  Target TweenTarget;
  std::function<void()> OnStart;
  std::function<void()> OnUpdate;
  std::function<void()> OnComplete;

  // Seconds of all loops (infinity for endless loops).
  double FullDuration() const;
  // Seconds played so far, delay excluded.
  double Elapsed() const { return _position; }
  // False once it was killed, completed, lost its target, or its sequence ended.
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsStarted() const { return _started; }
  bool IsComplete() const { return _completed; }
  bool IsNested() const { return _parent != nullptr; }
  void SetPlaying(bool playing) { _playing = playing; }

  // Advances a top-level tween by one frame of `deltaTime` seconds.
  void Update(float deltaTime);
  // Moves to `position` seconds of the timeline (delay excluded), applying the value and,
  // when `callbacks`, running callbacks that fall on the way.
  void Goto(double position, bool callbacks);
  // Jumps to the end; runs OnComplete (and, with `withCallbacks`, the callbacks a sequence
  // has on its remaining way). A tween with endless loops ends at the end of its current
  // loop.
  void Complete(bool withCallbacks = false);
  // Ends the tween; with `complete` it first jumps to its end as Complete() does.
  void Kill(bool complete = false);

  // Makes a From tween: the value jumps to the end value now and runs back to where it was.
  virtual void MakeFrom() {}

 protected:
  // Reads the start value; called once, when the tween is first reached.
  virtual void Startup() {}
  // Shows the tween at `loopTime` seconds into loop `loop` (backwards on yoyo's odd loops);
  // `fromTime` is where the previous step left this loop, negative on entering it.
  virtual void ApplyLoop(int loop, double fromTime, double loopTime, bool callbacks) = 0;
  // Ends the previous loop and prepares loop `loop`; sequences rewind their members here.
  virtual void EnterLoop(int /*loop*/, bool /*callbacks*/) {}
  // The eased progress of a forward progress p in [0, 1].
  float EasedProgress(float p) const { return Easing::Evaluate(EaseType, p, Overshoot, Period); }
  bool IsBackwardLoop(int loop) const {
    return Looping == engine::LoopType::Yoyo && (loop % 2) == 1;
  }
  // Runs a callback, logging an exception instead of letting it leave the frame.
  static void Call(const std::function<void()>& callback, const char* what);

 private:
  friend class SequenceTween;
  void Step(double position, bool callbacks, bool completeCallback);
  void Split(double position, int& loop, double& loopTime) const;
  void Finish(bool completeCallback);
  void Release();

  SequenceTween* _parent = nullptr;
  double _delayElapsed = 0;
  double _position = 0;
  bool _playing = true;
  bool _started = false;
  bool _completed = false;
  bool _killed = false;
  bool _completeFired = false;
};

}  // namespace engine
