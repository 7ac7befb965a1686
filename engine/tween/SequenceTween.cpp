/*
 * Plays member tweens and callbacks from one list sorted by start time. While the sequence has not
 * started, the building methods place entries and stretch Duration to cover them. Once it plays,
 * the base class calls ApplyLoop, which maps loop times to timeline times through MapTime and lets
 * Move bring the entries in that span up to date. EnterLoop prepares the entries for another pass.
 * Members keep a raw pointer to their sequence, which the destructor must clear.
 */
#include "engine/tween/SequenceTween.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr double kEpsilon = 1e-6;
}  // namespace

SequenceTween::SequenceTween() {
  EaseType = Ease::Linear;
}

SequenceTween::~SequenceTween() {
  for (auto& e : _entries) {
    // A member may outlive the sequence through another shared pointer. Clearing the parent avoids
    // a dangling pointer, and the killed flag keeps the member from playing on alone.
    if (!e.Member) continue;
    e.Member->_parent = nullptr;
    e.Member->_killed = true;
  }
}

bool SequenceTween::CanBuild(const char* what) const {
  if (IsStarted() || !IsActive()) {
    Log::Error("Sequence.{}: a sequence cannot change once it has started or ended", what);
    return false;
  }
  return true;
}

bool SequenceTween::CanNest(const std::shared_ptr<TweenBase>& tween) const {
  if (!tween || !tween->IsActive()) {
    Log::Error("Sequence: the tween to add has already ended");
    return false;
  }
  if (tween.get() == this || tween->IsNested()) {
    Log::Error("Sequence: the tween to add already belongs to a sequence");
    return false;
  }
  if (tween->IsStarted()) {
    Log::Error("Sequence: the tween to add has already started playing");
    return false;
  }
  return true;
}

void SequenceTween::Place(double at, std::shared_ptr<TweenBase> tween) {
  // An endless member has an infinite FullDuration, which would leave the timeline without an end.
  if (tween->Loops < 0) {
    Log::Warning("Sequence: a member with endless loops plays one loop");
    tween->Loops = 1;
  }
  tween->_parent = this;
  // The delay becomes part of the position here, because Goto moves a member without counting its
  // delay. Appending a tween with delay 0.5 and two loops of 1 s to a 2 s timeline gives start 2.5
  // and Duration 4.5. _lastPlaced stays at 2, so a joined tween adds only its own delay.
  double start = at + tween->Delay;
  Duration = std::max(Duration, static_cast<float>(start + tween->FullDuration()));
  _lastPlaced = at;
  Entry e;
  e.At = start;
  e.Member = std::move(tween);
  // Kept in start order; members starting together play in the order they were added.
  auto pos = std::upper_bound(_entries.begin(), _entries.end(), start,
                              [](double t, const Entry& x) { return t < x.At; });
  _entries.insert(pos, std::move(e));
}

bool SequenceTween::Insert(double at, const std::shared_ptr<TweenBase>& tween) {
  if (!CanBuild("Insert") || !CanNest(tween)) return false;
  Place(std::max(0.0, at), tween);
  return true;
}

bool SequenceTween::Append(const std::shared_ptr<TweenBase>& tween) {
  if (!CanBuild("Append") || !CanNest(tween)) return false;
  Place(Duration, tween);
  return true;
}

bool SequenceTween::Join(const std::shared_ptr<TweenBase>& tween) {
  if (!CanBuild("Join") || !CanNest(tween)) return false;
  Place(_lastPlaced, tween);
  return true;
}

void SequenceTween::InsertCallback(double at, std::function<void()> callback) {
  if (!CanBuild("InsertCallback") || !callback) return;
  Entry e;
  e.At = std::max(0.0, at);
  e.Callback = std::move(callback);
  // _lastPlaced is left alone, so a later Join still lines up with the last placed tween, not with
  // this callback.
  Duration = std::max(Duration, static_cast<float>(e.At));
  auto pos = std::upper_bound(_entries.begin(), _entries.end(), e.At,
                              [](double t, const Entry& x) { return t < x.At; });
  _entries.insert(pos, std::move(e));
}

void SequenceTween::AppendInterval(double seconds) {
  if (!CanBuild("AppendInterval")) return;
  // No entry is added: the gap exists only because the next Append starts at Duration.
  Duration = static_cast<float>(Duration + std::max(0.0, seconds));
}

void SequenceTween::PrependInterval(double seconds) {
  if (!CanBuild("PrependInterval")) return;
  seconds = std::max(0.0, seconds);
  // Every entry moves by the same amount, so the list stays sorted.
  for (auto& e : _entries) e.At += seconds;
  _lastPlaced += seconds;
  Duration = static_cast<float>(Duration + seconds);
}

double SequenceTween::MapTime(int loop, double loopTime) const {
  // A backward loop is mirrored before easing: with Duration 4, loop time 1 maps to 3 under a
  // linear ease.
  double t = IsBackwardLoop(loop) ? Duration - loopTime : loopTime;
  if (Duration <= 0) return t;
  return EasedProgress(static_cast<float>(t / Duration)) * static_cast<double>(Duration);
}

void SequenceTween::ApplyLoop(int loop, double fromTime, double loopTime, bool callbacks) {
  double to = MapTime(loop, loopTime);
  double from;
  // A negative fromTime means the loop has just been entered and has no earlier position.
  if (fromTime >= 0) {
    from = MapTime(loop, fromTime);
  } else if (IsBackwardLoop(loop)) {
    // A yoyo turns round where the forward loop ended.
    from = Duration;
  } else {
    // Callbacks fire when they lie strictly after `from`, so starting at 0 would miss one placed
    // at 0.
    from = -std::numeric_limits<double>::infinity();
  }
  Move(from, to, callbacks);
}

void SequenceTween::EnterLoop(int /*loop*/, bool /*callbacks*/) {
  // Lets callbacks fire again in the new loop. Members are rewound only for Restart loops;
  // otherwise they stay where the last loop left them.
  for (auto& e : _entries) e.Fired = false;
  if (Looping != engine::LoopType::Restart) return;
  // Back to the start, last member first, so earlier members win on shared values.
  for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
    if (it->Member && it->Member->IsStarted()) it->Member->Goto(0, false);
}

void SequenceTween::Move(double from, double to, bool callbacks) {
  // Members are visited by index: a callback may not change the list (the sequence has
  // started), but it may kill this sequence, which ends the walk.
  auto visit = [&](Entry& e, bool forward) {
    // The start of the span is excluded so that adjoining steps do not both count a callback. The
    // tolerance can still let one fire slightly early, as with At = 1.0000005 in a step ending at
    // 1.0; the next step would cross it again, and Fired prevents that.
    if (e.Callback) {
      bool crossed =
          forward ? e.At > from && e.At <= to + kEpsilon : e.At >= to - kEpsilon && e.At < from;
      if (crossed && !e.Fired) {
        // Set even when callbacks are off, so a silent move uses the callback up for this loop.
        e.Fired = true;
        if (callbacks) Call(e.Callback, "sequence");
      }
      return;
    }
    TweenBase& m = *e.Member;
    if (!m.IsActive()) return;
    double end = e.At + m.FullDuration();
    double lo = std::min(from, to), hi = std::max(from, to);
    // A member passed over within one step still gets its final position. For a member from 1 to
    // 1.5, a move from 0.8 to 2 gives 1, clamped to 0.5, its end.
    if (e.At > hi + kEpsilon || end < lo - kEpsilon) return;
    m.Goto(std::clamp(to - e.At, 0.0, m.FullDuration()), callbacks);
  };
  if (to >= from) {
    for (size_t i = 0; i < _entries.size() && IsActive(); ++i) visit(_entries[i], true);
  } else {
    // Backwards, the earlier members are applied last, so they win on shared values.
    for (size_t i = _entries.size(); i-- > 0 && IsActive();) visit(_entries[i], false);
  }
}

}  // namespace engine
