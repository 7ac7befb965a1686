/*
 * Runs the life of a tween: delay, start, loops, completion and kill. Update drives top-level
 * tweens by elapsed time, while a sequence positions its members through Goto; both end in Step,
 * which splits the position into a loop and a time and passes them to the virtual ApplyLoop and
 * EnterLoop. Callbacks may kill the tween midway, so killing only sets a flag, which Step tests
 * again as it proceeds.
 */
#include "engine/tween/TweenBase.h"

#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/SequenceTween.h"

namespace engine {
namespace {
// Frame times are floats summed in doubles; a boundary counts as reached within this much.
constexpr double kEpsilon = 1e-6;
}  // namespace

bool TweenBase::Target::Matches(const SceneObject* object) const {
  return object && OwnerWorld == &object->GetWorld() && Id == object->Id();
}

bool TweenBase::Target::IsAlive() const {
  // A tween without a target has nothing that could die.
  if (!OwnerWorld) return true;
  SceneObject* object = OwnerWorld->FindById(Id);
  if (!object) return false;
  if (!Part) return true;
  // The pointer is only compared, never followed, until it is found among the live ones.
  for (const auto& c : object->Components())
    if (c.get() == Part) return true;
  return false;
}

bool TweenBase::IsActive() const {
  // A member becomes inactive together with any sequence that encloses it.
  return !_killed && (!_parent || _parent->IsActive());
}

bool TweenBase::IsPlaying() const {
  return IsActive() && _playing && !_completed;
}

double TweenBase::FullDuration() const {
  if (Loops < 0) return std::numeric_limits<double>::infinity();
  // A loop count of 0 plays as one loop.
  return static_cast<double>(Duration) * std::max(1, Loops);
}

void TweenBase::Call(const std::function<void()>& callback, const char* what) {
  if (!callback) return;
  // An exception ends here, so a failing callback does not stop the tween or whoever is updating
  // it.
  try {
    callback();
  } catch (const std::exception& e) {
    Log::Error("tween {} callback failed: {}", what, e.what());
  } catch (...) {
    Log::Error("tween {} callback failed with an unknown exception", what);
  }
}

void TweenBase::Update(float deltaTime) {
  if (_killed || !_playing || _completed) return;
  if (TweenTarget.IsSet() && !TweenTarget.IsAlive()) {
    Release();
    return;
  }
  double step = deltaTime;
  if (_delayElapsed < Delay) {
    _delayElapsed += deltaTime;
    if (_delayElapsed < Delay - kEpsilon) return;
    // Time beyond the delay is not lost: with a delay of 0.5 and frames of 0.3, the second frame
    // starts the tween 0.1 s in.
    step = std::max(0.0, _delayElapsed - Delay);
    _delayElapsed = Delay;
  }
  Step(_started ? _position + step : step, true, true);
}

void TweenBase::Goto(double position, bool callbacks) {
  Step(position, callbacks, callbacks);
}

void TweenBase::Split(double position, int& loop, double& loopTime) const {
  if (Duration <= 0) {
    loop = 0;
    loopTime = 0;
    return;
  }
  double full = FullDuration();
  // The end belongs to the last loop, not to a new one. With Duration 2 and 3 loops, position 5 is
  // loop 2 at time 1, and position 6 is loop 2 at time 2.
  if (position >= full) {
    loop = std::max(1, Loops) - 1;
    loopTime = Duration;
    return;
  }
  double loops = std::floor(position / Duration);
  // The cap keeps the conversion to int in range on endless tweens.
  loop = static_cast<int>(std::min(loops, 1e9));
  loopTime = position - loops * Duration;
}

void TweenBase::Step(double position, bool callbacks, bool completeCallback) {
  if (_killed) return;
  if (TweenTarget.IsSet() && !TweenTarget.IsAlive()) {
    Release();
    return;
  }
  double full = FullDuration();
  if (position < 0) position = 0;
  // Snapping to the exact end makes the later comparisons with `full` reliable.
  if (std::isfinite(full) && position >= full - kEpsilon) position = full;

  bool first = !_started;
  if (first) {
    _started = true;
    Startup();
    if (callbacks) Call(OnStart, "OnStart");
    if (_killed) return;
  }
  int prevLoop = 0;
  // Tells ApplyLoop that there is no earlier time in this loop.
  double prevTime = -1;
  // Must read _position before it is overwritten below.
  if (!first) Split(_position, prevLoop, prevTime);
  int loop = 0;
  double loopTime = 0;
  Split(position, loop, loopTime);
  _position = position;
  // Going back to the start lets OnComplete run again when a sequence replays this member.
  if (position <= 0) _completeFired = false;
  if (position < full) _completed = false;

  if (loop > prevLoop) {
    // The old loop is brought to its end before EnterLoop resets anything, so what remained of it
    // still takes effect.
    ApplyLoop(prevLoop, prevTime, Duration, callbacks);
    if (_killed) return;
    EnterLoop(loop, callbacks);
    ApplyLoop(loop, -1, loopTime, callbacks);
  } else if (loop < prevLoop) {
    // A jump to an earlier loop enters it directly, without playing the loop it leaves.
    EnterLoop(loop, false);
    ApplyLoop(loop, -1, loopTime, callbacks);
  } else {
    ApplyLoop(loop, prevTime, loopTime, callbacks);
  }
  if (_killed) return;
  if (callbacks) Call(OnUpdate, "OnUpdate");
  if (_killed) return;
  if (std::isfinite(full) && position >= full) Finish(completeCallback);
}

void TweenBase::Finish(bool completeCallback) {
  _completed = true;
  if (completeCallback && !_completeFired) {
    _completeFired = true;
    Call(OnComplete, "OnComplete");
  }
  // Members of a sequence are rewound and replayed by their sequence; only top-level
  // tweens end for good.
  if (!_parent) Release();
}

void TweenBase::Complete(bool withCallbacks) {
  // A member's position belongs to its sequence, so it cannot be completed on its own.
  if (_killed || _parent) return;
  if (TweenTarget.IsSet() && !TweenTarget.IsAlive()) {
    Release();
    return;
  }
  if (!std::isfinite(FullDuration())) {
    int loop = 0;
    double loopTime = 0;
    Split(_position, loop, loopTime);
    Step((loop + 1.0) * Duration, withCallbacks, false);
    // Step finishes only tweens of finite length, so an endless one is finished by hand.
    if (!_killed) Finish(true);
    return;
  }
  Step(FullDuration(), withCallbacks, true);
}

void TweenBase::Kill(bool complete) {
  if (_killed) return;
  // Passing false silences OnStart and OnUpdate, but OnComplete still runs. Members are killed
  // without completing.
  if (complete && !_parent) Complete(false);
  Release();
}

void TweenBase::Release() {
  // Callbacks stay until the tween itself is dropped: one of them may be running now.
  _killed = true;
}

}  // namespace engine
