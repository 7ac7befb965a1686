#pragma once

#include <functional>
#include <memory>

#include "engine/tween/TweenHandle.h"

namespace engine {

class SequenceTween;

// A handle to a sequence: a timeline of tweens and callbacks built in the frame that made
// it (Tween::Sequence()) and played from the next tween phase on. Member tweens are moved
// by the sequence only; give the sequence, not its members, the commands (Kill, Pause...).
// A sequence's own ease is linear unless set.
class Sequence : public TweenHandleBase<Sequence> {
 public:
  Sequence() = default;
  explicit Sequence(const std::shared_ptr<SequenceTween>& sequence);

  // Adds `tween` after everything placed so far.
  Sequence& Append(const TweenHandle& tween);
  Sequence& Append(const Sequence& sequence);
  // Adds `tween` to start together with the last appended or inserted one.
  Sequence& Join(const TweenHandle& tween);
  Sequence& Join(const Sequence& sequence);
  // Adds `tween` to start at `seconds` into the sequence.
  Sequence& Insert(float seconds, const TweenHandle& tween);
  Sequence& Insert(float seconds, const Sequence& sequence);
  Sequence& AppendInterval(float seconds);
  // Moves everything added so far `seconds` later.
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float seconds, std::function<void()> callback);

  operator TweenHandle() const { return TweenHandle(_tween.lock()); }

 private:
  Sequence& Add(const std::shared_ptr<TweenBase>& tween, int how, float at);
  std::shared_ptr<SequenceTween> Locked() const;
};

}  // namespace engine
